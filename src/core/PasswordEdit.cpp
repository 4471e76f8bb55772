#include "PasswordEdit.h"

#include <QLineEdit>

namespace Core {

void SetPasswordMask(QLineEdit &edit)
{
    edit.setEchoMode(QLineEdit::Password);
    // The mask is a style hint; a style sheet of the edit's own overrides it under every skin.
    edit.setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

} // namespace Core
