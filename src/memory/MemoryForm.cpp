#include "MemoryForm.h"

#include "core/DialogForm.h"
#include "core/MainForm.h"
#include "core/MenuButton.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Memory {

TMemoryForm::TMemoryForm(const QString &caption, const QString &initParamsText,
                         const QString &initParamsHint, QWidget *parent)
    : QWidget(parent)
    , m_actRefresh(new QAction(QStringLiteral("Обновить"), this))
    , m_actInitParams(new QAction(initParamsText, this))
    , m_pages(new QTabWidget(this))
    , m_updateTime(new QLabel(QStringLiteral("Обновление:"), this))
{
    setWindowTitle(caption);
    m_actRefresh->setToolTip(QStringLiteral("Обновление"));
    m_actInitParams->setToolTip(initParamsHint);
    connect(m_actRefresh, &QAction::triggered, this, &TMemoryForm::actRefreshExecute);
    connect(m_actInitParams, &QAction::triggered, this, &TMemoryForm::actInitParamsExecute);

    auto *panel = new QWidget(this);
    auto *tools = new QHBoxLayout(panel);
    tools->setContentsMargins(2, 2, 2, 2);
    auto *refreshButton = new QToolButton(panel);
    refreshButton->setDefaultAction(m_actRefresh);
    refreshButton->setAutoRaise(true);
    auto *actions = new QMenu(panel);
    actions->addAction(m_actInitParams);
    tools->addWidget(refreshButton);
    tools->addWidget(Core::MenuButton(QStringLiteral("Действия"), actions, panel));
    tools->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(panel);
    layout->addWidget(m_updateTime);
    layout->addWidget(m_pages, 1);
}

void TMemoryForm::actRefreshExecute()
{
    try {
        Reload();
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
    }
    stamp();
}

void TMemoryForm::stamp()
{
    m_updateTime->setText(
        QStringLiteral("Обновление: ") +
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

bool TMemoryForm::activateTab(const QString &caption)
{
    return Core::MainForm && Core::MainForm->ActivateTab(caption);
}

bool TMemoryForm::dock(TMemoryForm *form)
{
    try {
        form->Prepare();
        form->Reload();
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        delete form;
        return false;
    }
    form->stamp();
    if (Core::MainForm)
        Core::MainForm->ShowInTab(form);
    else
        form->show();
    return true;
}

} // namespace Memory
