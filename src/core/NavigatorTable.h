#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace Core {

// The record behind every navigator and favourites node.
struct TNavData
{
    int Number = -1;     // navigator action number; -1 for a group node
    QString Caption;     // shown in the navigator
    QString FullCaption; // shown in the favourites and the start-form list; empty when Caption
                         // says enough
    int Picture = -1;    // shared picture index; -1 for none

    // What the favourites and the start-form list show.
    QString DisplayCaption() const { return FullCaption.isEmpty() ? Caption : FullCaption; }
};

// Which connections a navigator node is offered on.
enum class NavCondition {
    Always,
    Release9,     // ServerVersion > 899999999
    Release10,    // ServerVersion > 999999999
    HiddenParams, // the user is SYS, or the connect mode is SYSDBA
};

struct NavNode
{
    int Level; // 0 for a top node
    TNavData Data;
    NavCondition Condition;
};

// The navigator tree in order, with each node's own condition (a node under a hidden parent is
// hidden too, whatever its own condition says).
const QVector<NavNode> &navigatorNodes();

bool conditionHolds(NavCondition condition, qint32 serverVersion, bool hiddenParamsAllowed);

// The nodes offered on a connection, with their levels: the table filtered by the conditions.
QVector<NavNode> visibleNavigatorNodes(qint32 serverVersion, bool hiddenParamsAllowed);

// One command of the main window. The navigator, the favourites and the start menu run them by
// number; the two without a number are reached from menus of their own.
struct NavCommand
{
    int Number; // -1 for none
    QString Name;
    QString Caption;
    QString TabCaption; // empty where the command's form sets its own
    QString FormKey;
    // The catalogue form id: BaseFormId below the first threshold, then the id of the highest
    // threshold reached (0 where the form chooses its own).
    int BaseFormId = 0;
    quint32 Threshold1 = 0;
    int FormId1 = 0;
    quint32 Threshold2 = 0;
    int FormId2 = 0;

    // Versions compare as unsigned 32-bit numbers.
    int FormIdFor(qint32 serverVersion) const;
};

const QVector<NavCommand> &navCommands();
const NavCommand *findCommand(int number);
const NavCommand *findCommand(const QString &name);

// What a command hands its opener.
struct FormRequest
{
    int FormId = 0;
    QString TabCaption;
    QString FormKey;
};

} // namespace Core

Q_DECLARE_METATYPE(Core::TNavData)
