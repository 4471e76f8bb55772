#pragma once

#include <QList>
#include <QString>

class QMenu;
class QToolButton;
class QWidget;

namespace Core {

// A flat text button of a tool panel that drops its menu down at a click.
QToolButton *MenuButton(const QString &text, QMenu *menu, QWidget *parent);

// Lays out a summary tab: a tool row of the given widgets above the body, which takes the
// height, and a status line holding the given label at the bottom.
void LayOutSummaryTab(QWidget *tab, const QList<QWidget *> &tools, QWidget *body,
                      QWidget *statusLabel);

} // namespace Core
