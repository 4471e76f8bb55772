#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Core {

// Asks for a new password twice. Created for one call of ChangePassword.
class TChangePassForm : public QDialog
{
    Q_OBJECT

public:
    explicit TChangePassForm(const QString &userName, QWidget *parent = nullptr);

    QLineEdit *ePassword() const { return m_password; }
    QLineEdit *eConfirm() const { return m_confirm; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    QLineEdit *m_password;
    QLineEdit *m_confirm;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// True when a matching pair was entered and confirmed; the password is the first edit's text.
// The two texts are compared without regard to case; a mismatch shows a warning and the
// dialog again, with what was typed kept.
bool ChangePassword(const QString &userName, QString &password);

} // namespace Core
