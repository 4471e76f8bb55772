#include "InputValueForm.h"

#include "core/DialogButtons.h"
#include "core/Modal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ListForms {

TInputValueForm::TInputValueForm(const QString &value, const QString &labelText,
                                 QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(labelText.isEmpty() ? QStringLiteral("Значение:") : labelText, this))
    , m_edit(new QLineEdit(value, this))
{
    setObjectName(QStringLiteral("InputValueForm"));
    setWindowTitle(QStringLiteral("Значение"));
    m_edit->setObjectName(QStringLiteral("eValue"));
    m_edit->setMinimumWidth(300);
    m_label->setBuddy(m_edit);

    const Core::DialogButtons buttons =
        Core::CreateDialogButtons(this, QStringLiteral("OK"));
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    const auto updateOk = [this] { m_ok->setEnabled(!m_edit->text().trimmed().isEmpty()); };
    connect(m_edit, &QLineEdit::textChanged, this, updateOk);
    updateOk();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons.box);
    setFixedHeight(sizeHint().height());
    m_edit->setFocus();
}

bool InputText(QString &value, const QString &labelText)
{
    TInputValueForm form(value, labelText, QApplication::activeWindow());
    // Enter in the editor must not confirm a blank value past the disabled button.
    if (Core::execModal(form) != QDialog::Accepted || !form.btnOk()->isEnabled())
        return false;
    value = form.eValue()->text();
    return true;
}

} // namespace ListForms
