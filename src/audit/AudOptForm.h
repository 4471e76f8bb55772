#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Audit {

// Adds or changes one statement option (kind 0) or privilege option (kind 1): the option, the
// users it is set for, and the level of auditing of successful and failed actions.
class TAudOptForm : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Statement = 0, Privilege = 1 };

    // The add dialog, offering the options of the list.
    TAudOptForm(int kind, const QStringList &options, QWidget *parent = nullptr);

    // Turns the dialog into the edit dialog of an option of the list, its levels preset from
    // the dictionary's SUCCESS and FAILURE texts.
    void SetOption(const QString &option, const QString &user, const QString &success,
                   const QString &failure);

    QComboBox *cmbOption() const { return m_option; }
    QLineEdit *eUser() const { return m_user; }
    QToolButton *btnUser() const { return m_userButton; }
    QComboBox *cmbSuccess() const { return m_success; }
    QComboBox *cmbFailure() const { return m_failure; }
    QPushButton *btnOk() const { return m_ok; }

    // The statements that take the option from the levels it was opened with to the chosen ones.
    QStringList Statements() const;
    // The option as it is written into the statements.
    QString OptionText() const;

private:
    void updateOk();
    void pickUsers();

    QComboBox *m_option;
    QLineEdit *m_user;
    QToolButton *m_userButton;
    QComboBox *m_success;
    QComboBox *m_failure;
    QPushButton *m_ok;
    int m_kind;
    int m_oldSuccess = 0;
    int m_oldFailure = 0;
};

} // namespace Audit
