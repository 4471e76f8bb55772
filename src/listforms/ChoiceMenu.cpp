#include "ChoiceMenu.h"

#include "core/QvConf.h"

#include <QActionGroup>
#include <QMenu>

namespace ListForms {

TChoiceMenu::TChoiceMenu(QMenu *menu, std::span<const TChoice> choices, int defaultIndex,
                         const QString &settingName, const QString &paramName, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_choices(choices)
    , m_defaultIndex(defaultIndex)
    , m_settingName(settingName)
    , m_paramName(paramName)
    , m_group(new QActionGroup(this))
{
    m_group->setExclusive(true);
    for (int i = 0; i < Count(); ++i) {
        QAction *item = m_menu->addAction(QString::fromUtf8(m_choices[i].Caption));
        item->setCheckable(true);
        item->setData(i);
        m_group->addAction(item);
    }
    Check(m_defaultIndex);
    connect(m_group, &QActionGroup::triggered, this,
            [this](QAction *item) { emit chosen(item->data().toInt()); });
}

QAction *TChoiceMenu::Item(int index) const
{
    return m_group->actions().value(index);
}

int TChoiceMenu::Index() const
{
    const QAction *checked = m_group->checkedAction();
    return checked ? checked->data().toInt() : m_defaultIndex;
}

void TChoiceMenu::Check(int index)
{
    if (QAction *item = Item(index))
        item->setChecked(true);
}

QString TChoiceMenu::Pattern() const
{
    return QString::fromUtf8(m_choices[Index()].Pattern);
}

void TChoiceMenu::Restore(const QString &section)
{
    bool ok = false;
    const int index = Core::ConfStore->GetValue(section, m_settingName).toInt(&ok);
    Check(ok && index >= 0 && index < Count() ? index : m_defaultIndex);
}

void TChoiceMenu::Store(const QString &section) const
{
    Core::ConfStore->SetValue(section, m_settingName, Index());
}

} // namespace ListForms
