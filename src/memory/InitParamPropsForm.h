#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Memory {

// What one ALTER SYSTEM or ALTER SESSION statement of the parameter dialog is made from.
struct TInitParamChange
{
    QString command;  // "ALTER SYSTEM" or "ALTER SESSION"
    QString name;     // as the server names it
    bool hidden = false;
    QString typeText; // "String" quotes the value
    QString value;    // as typed
    QString scope;    // "SPFILE", "MEMORY", "BOTH" or empty for none
    QString sysModifiable; // IMMEDIATE, DEFERRED or FALSE
};

// The pieces of a list value: split at commas outside single or double quotes and parentheses,
// each trimmed, empty ones dropped.
QStringList SplitParamValue(const QString &value);
// One piece as a text literal: kept when it already is a whole quoted text, else quoted.
QString QuotedParamValue(const QString &piece);
// What follows an ALTER SYSTEM SET's value: DEFERRED for a parameter that the server changes
// in memory only for later sessions (unless the change goes to the parameter file alone), and
// the SCOPE clause when a scope is given.
QString SystemSetOptions(bool deferred, const QString &scope);
// The statement without its ";".
QString InitParamStatement(const TInitParamChange &change);

// One initialization parameter: its type and modifiability, and a change of its value with
// ALTER SYSTEM (with a SCOPE clause where the server keeps one) or ALTER SESSION.
class TInitParamPropsForm : public QDialog
{
    Q_OBJECT

public:
    TInitParamPropsForm(const QString &name, bool hidden, QWidget *parent = nullptr);

    // Shows the dialog for the parameter; true when a changed value was applied.
    static bool Execute(const QString &name, bool hidden);

    QLabel *lName() const { return m_name; }
    QLabel *lParameterType() const { return m_type; }
    QLabel *lIsDefault() const { return m_isDefault; }
    QLabel *lIsSesModifiable() const { return m_isSesModifiable; }
    QLabel *lIsSysModifiable() const { return m_isSysModifiable; }
    QLabel *lIsModified() const { return m_isModified; }
    QLabel *lDescription() const { return m_description; }
    QComboBox *cmbCommand() const { return m_command; }
    QLineEdit *eValue() const { return m_value; }
    QComboBox *cmbScope() const { return m_scope; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    QPushButton *btnSQL() const { return m_sql; }

    // The statement the dialog would run now.
    QString Statement() const;
    void btnOKClick();
    void btnSQLClick();

private:
    void load();
    void valueEdited();
    void commandChosen(int index);

    QString m_paramName;
    bool m_hidden;
    QString m_sysModifiable;
    QLabel *m_name;
    QLabel *m_type;
    QLabel *m_isDefault;
    QLabel *m_isSesModifiable;
    QLabel *m_isSysModifiable;
    QLabel *m_isModified;
    QLabel *m_description;
    QComboBox *m_command;
    QLineEdit *m_value;
    QComboBox *m_scope;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_sql;
};

} // namespace Memory
