#include "ChangePasswordForm.h"

#include "DialogButtons.h"
#include "DialogForm.h"
#include "Modal.h"
#include "PasswordEdit.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Core {

TChangePassForm::TChangePassForm(const QString &userName, QWidget *parent)
    : QDialog(parent)
    , m_password(new QLineEdit(this))
    , m_confirm(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Смена пароля пользователя") + QLatin1Char(' ') + userName);
    setObjectName(QStringLiteral("ChangePassForm"));

    m_password->setObjectName(QStringLiteral("ePassword"));
    m_confirm->setObjectName(QStringLiteral("eConfirm"));
    for (QLineEdit *edit : {m_password, m_confirm}) {
        SetPasswordMask(*edit);
        edit->setMinimumWidth(180);
    }

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Новый пароль:"), m_password);
    fields->addRow(QStringLiteral("Повторить пароль:"), m_confirm);

    const Core::DialogButtons buttons =
        Core::CreateDialogButtons(this, QStringLiteral("Сменить"));
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addLayout(fields);
    layout->addWidget(buttons.box);
    setFixedSize(sizeHint());

    m_password->setFocus();
}

bool ChangePassword(const QString &userName, QString &password)
{
    TChangePassForm form(userName, QApplication::activeWindow());
    for (;;) {
        if (execModal(form) != QDialog::Accepted)
            return false;
        const QString first = form.ePassword()->text();
        if (first.compare(form.eConfirm()->text(), Qt::CaseInsensitive) == 0) {
            password = first;
            return true;
        }
        ShowWarning(QStringLiteral("Введённые пароли не совпадают"));
    }
}

} // namespace Core
