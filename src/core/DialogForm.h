#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace Core {

// The program's message box. Shown only through ShowError, ShowWarning, ShowInfo and AskYesNo,
// which run it through the modal seam (Modal.h), so tests answer it.
class TDialogForm : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Question = 0, Information = 1, Warning = 2, Error = 3 };
    // Modal results: "Да" 6, "Нет" 7, "Закрыть" 1; closed any other way 2.
    enum Result { ResultClose = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

    // A question's text is the label's HTML subset; the other kinds show their text as it is.
    TDialogForm(Kind kind, const QString &message, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QLabel *messageLabel() const { return m_label; }
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }
    QPushButton *closeButton() const { return m_close; }
    // The area inside the 11-pixel border, where the layout rules place everything.
    QWidget *clientArea() const { return m_client; }

    void reject() override;

private:
    void layOut();

    Kind m_kind;
    QString m_message;
    QWidget *m_client;
    QLabel *m_image;
    QLabel *m_label;
    QPushButton *m_yes;
    QPushButton *m_no;
    QPushButton *m_close;
};

// The text is shown as it is: server messages and names hold "<" and "&" of their own.
void ShowError(const QString &message);
void ShowWarning(const QString &message);
void ShowInfo(const QString &message);
// The question is the label's HTML subset: every name or value put into it goes through RedName
// or EscapedText. 6 for "Да", 7 for "Нет", 2 when the window was closed otherwise; anything but 6
// means no.
int AskYesNo(const QString &question);
// A name or value as a question shows it: "<font color=red>" + the escaped text + "</font>".
QString RedName(const QString &text);
// A text of the server or the user as plain text inside the label's HTML.
QString EscapedText(const QString &text);

} // namespace Core
