#pragma once

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace Memory {

// A size parameter's whole-number edit and its unit list ("Байт" ... "Гбайт", the item index
// being the power of 1024).
class TSizeEdit : public QObject
{
    Q_OBJECT

public:
    explicit TSizeEdit(QWidget *parent);

    QLineEdit *edit() const { return m_edit; }
    QComboBox *unit() const { return m_unit; }

    // Shows the bytes in the largest unit in which they are whole, so that an untouched value
    // reads back as the same bytes.
    void setBytes(qint64 bytes);
    // The edit's value times 1024 to the power of the unit item.
    qint64 bytes() const;
    // The value as a size clause: the edit's text and the unit letter ("256M").
    QString clause() const;
    void setEnabled(bool enabled);

signals:
    void changed();

private:
    QLineEdit *m_edit;
    QComboBox *m_unit;
};

// What the SGA and PGA parameter dialogs share: the SCOPE list, the buttons "SQL", "OK",
// "Отмена" and "Пременить", the loading flag that keeps loaded values from counting as edits,
// and applying the statements of changed parameters with a pause and a reload.
class TMemParamsDialog : public QDialog
{
    Q_OBJECT

public:
    // The pause before the values are read again after applying, in milliseconds.
    static inline int ApplyPauseMs = 1000;

    QComboBox *cmbScope() const { return m_scope; }
    QPushButton *btnSQL() const { return m_sql; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    QPushButton *btnApply() const { return m_apply; }

    // The statements of the parameters whose value differs from the server's, without ";".
    virtual QStringList Statements() const = 0;
    // Reads the server's values into the controls, with the loading flag on.
    void Reload();

    void btnApplyClick();
    void btnOKClick();
    void btnSQLClick();

protected:
    TMemParamsDialog(const QString &caption, const QString &question, QWidget *parent);

    // The rows of the derived dialog's controls go here, above the SCOPE list.
    QGridLayout *grid() const { return m_grid; }
    virtual void LoadValues() = 0;
    // Called on every change outside loading, before the buttons are enabled.
    virtual void ValuesChanged() {}
    // The chosen scope from release 9 ("BOTH", "SPFILE", "MEMORY"), else empty.
    QString Scope() const;
    // Notes which of the parameters the server changes in memory only with DEFERRED.
    void ReadDeferred(const QStringList &names);
    // "ALTER SYSTEM SET name=value" with DEFERRED where the parameter needs it and the scope.
    QString SetStatement(const QString &name, const QString &value) const;
    // A size edit whose changes count as edits.
    TSizeEdit *addSizeEdit();
    void Changed();
    bool Loading() const { return m_loading; }

private:
    // Asks and runs the statements; false when the answer was no.
    bool apply();

    QString m_question;
    bool m_loading = false;
    QStringList m_deferred;
    QGridLayout *m_grid;
    QComboBox *m_scope;
    QPushButton *m_sql;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_apply;
};

} // namespace Memory
