#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ListForms {

// Asks for one value; it cannot be confirmed while the text is blank.
class TInputValueForm : public QDialog
{
    Q_OBJECT

public:
    // An empty label text gives the label "Значение:".
    TInputValueForm(const QString &value, const QString &labelText, QWidget *parent = nullptr);

    QLabel *lValue() const { return m_label; }
    QLineEdit *eValue() const { return m_edit; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    QLabel *m_label;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// True when confirmed; the value is then the text as typed, surrounding blanks included.
bool InputText(QString &value, const QString &labelText = QString());

} // namespace ListForms
