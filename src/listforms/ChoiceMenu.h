#pragma once

#include <QObject>
#include <QString>

#include <span>

class QAction;
class QActionGroup;
class QMenu;

namespace ListForms {

// One item of a choice menu: its caption and the pattern it binds.
struct TChoice
{
    const char *Caption;
    const char *Pattern;
};

// A radio menu that chooses the pattern bound to one parameter of a list's query ("Статус
// сеанса": all, active, inactive ...). The checked item is kept in the list's configuration
// section under its own setting name. Lists add theirs with TBaseForm::AddChoiceMenu.
class TChoiceMenu : public QObject
{
    Q_OBJECT

public:
    TChoiceMenu(QMenu *menu, std::span<const TChoice> choices, int defaultIndex,
                const QString &settingName, const QString &paramName, QObject *parent);

    QMenu *Menu() const { return m_menu; }
    QString ParamName() const { return m_paramName; }
    int Count() const { return int(m_choices.size()); }
    // nullptr outside the items.
    QAction *Item(int index) const;
    int Index() const;
    void Check(int index);
    QString Pattern() const;

    // Checks the stored item of the section, or the default when the setting holds none that fits.
    void Restore(const QString &section);
    void Store(const QString &section) const;

signals:
    // A click on an item.
    void chosen(int index);

private:
    QMenu *m_menu;
    std::span<const TChoice> m_choices;
    int m_defaultIndex;
    QString m_settingName;
    QString m_paramName;
    QActionGroup *m_group;
};

} // namespace ListForms
