#pragma once

#include <QString>

class QAction;
class QMenu;
class QObject;

namespace Monitoring {

// The four ways of ending a session; the number is the action's tag.
enum class KillKind {
    Kill = 0,
    KillImmediate = 1,
    DisconnectPostTransaction = 2,
    DisconnectImmediate = 3
};

// Whether a SID or serial number is a session number that may go into a statement.
bool IsSessionNumber(const QString &text);

// The verb of the confirmation question: "немедленно уничтожить", ...
QString KillVerb(KillKind kind);
// ALTER SYSTEM KILL SESSION '123,45' IMMEDIATE, and the like.
QString KillStatement(KillKind kind, const QString &sid, const QString &serial);
// Runs the statement for one session; false when it failed (the error has been shown).
bool KillSession(KillKind kind, const QString &sid, const QString &serial);

// The session actions that the sessions list and a session's properties share, in menu order.
struct TSessionActions
{
    explicit TSessionActions(QObject *parent);

    // Trace on, trace off, separator, the two disconnects, separator, the two kills.
    void AddTo(QMenu *menu) const;

    QAction *actTraceEnable;
    QAction *actTraceDisable;
    QAction *actDisconnectPostTransaction;
    QAction *actDisconnectImmediate;
    QAction *actKill;
    QAction *actKillImmedaite;

    QAction *killAction(KillKind kind) const;
};

} // namespace Monitoring
