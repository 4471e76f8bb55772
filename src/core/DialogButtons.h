#pragma once

#include <QDialogButtonBox>
#include <QString>

class QDialog;
class QPushButton;

namespace Core {

// The button row of an accept/cancel dialog: the accepting button, which is the default, and
// "Отмена", wired to the dialog's accept and reject.
struct DialogButtons
{
    QDialogButtonBox *box;
    QPushButton *accept;
    QPushButton *cancel;
};
DialogButtons CreateDialogButtons(QDialog *dialog, const QString &acceptText);

} // namespace Core
