#pragma once

#include <QString>

class QMenu;
class QToolButton;
class QWidget;

namespace Core {

// A flat text button of a tool panel that drops its menu down at a click.
QToolButton *MenuButton(const QString &text, QMenu *menu, QWidget *parent);

} // namespace Core
