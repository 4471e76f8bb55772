#include "MenuButton.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace Core {

QToolButton *MenuButton(const QString &text, QMenu *menu, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

void LayOutSummaryTab(QWidget *tab, const QList<QWidget *> &tools, QWidget *body,
                      QWidget *statusLabel)
{
    auto *toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(2, 2, 2, 2);
    toolRow->setSpacing(2);
    for (QWidget *tool : tools)
        toolRow->addWidget(tool);
    toolRow->addStretch(1);
    auto *statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(4, 2, 4, 2);
    statusLine->addWidget(statusLabel);
    statusLine->addStretch(1);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolRow);
    layout->addWidget(body, 1);
    layout->addLayout(statusLine);
}

} // namespace Core
