/*
 * Declares the dialog that edits the undo initialization parameters. Its controls are reached
 * through accessors named after them, and the remembered fields hold the values read at load.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Storage {

// Changes undo_management, undo_tablespace, undo_retention and rollback_segments.
class TUndoInitParamsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TUndoInitParamsForm(QWidget *parent = nullptr);

    // Reads the parameters and shows the dialog; true when it closed with "Изменить".
    static bool Change();

    // Returns ALTER SYSTEM lines only for the controls that differ from the values read at load,
    // each ending with a semicolon; the list is empty when nothing changed.
    QStringList Statements() const;

    QComboBox *cmbUndoManagement() const { return m_management; }
    QComboBox *cmbUndoTS() const { return m_tablespace; }
    QSpinBox *seDay() const { return m_day; }
    QSpinBox *seHour() const { return m_hour; }
    QSpinBox *seMin() const { return m_min; }
    QSpinBox *seSec() const { return m_sec; }
    QLineEdit *eRollbackSegments() const { return m_rollbackSegments; }
    QPushButton *btnChange() const { return m_change; }
    QPushButton *btnCancel() const { return m_cancel; }
    QPushButton *btnSQL() const { return m_sql; }

    void btnChangeClick();
    void btnSQLClick();

private:
    void load();
    void managementRules();
    void changed();
    qint64 retention() const;

    QComboBox *m_management;
    QComboBox *m_tablespace;
    QSpinBox *m_day;
    QSpinBox *m_hour;
    QSpinBox *m_min;
    QSpinBox *m_sec;
    QLabel *m_secLabel;
    QLineEdit *m_rollbackSegments;
    QPushButton *m_change;
    QPushButton *m_cancel;
    QPushButton *m_sql;
    // While true, changed leaves the Изменить and SQL buttons untouched.
    bool m_loading = false;
    // The mode read at load, true for automatic; it decides whether undo_management is sent and
    // whether the tablespace line gets SCOPE=SPFILE.
    bool m_rememberedAuto = true;
    QString m_rememberedTablespace;
    // The retention in seconds as read from the instance, compared with the sum of the four
    // fields.
    qint64 m_rememberedRetention = 0;
    QString m_rememberedSegments;
};

} // namespace Storage
