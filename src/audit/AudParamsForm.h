#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Audit {

// The audit initialization parameters: where the trail goes, the auditing of SYS, the folder of
// the trail files and the syslog level. They are static, so they are written to the server
// parameter file and take effect at the next start.
class TAudParamsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAudParamsForm(QWidget *parent = nullptr);

    // Runs the dialog; on "Изменить" and a yes it sends the statements.
    static void Execute();

    QComboBox *cmbAuditTrail() const { return m_trail; }
    QComboBox *cmbSysOperations() const { return m_sysOperations; }
    QLineEdit *eFileDest() const { return m_fileDest; }
    QComboBox *cmbFacility() const { return m_facility; }
    QComboBox *cmbPriority() const { return m_priority; }
    QPushButton *btnOk() const { return m_ok; }

    // The ALTER SYSTEM statements for the dialog's values on the server version.
    QStringList Statements(qint32 serverVersion) const;
    static QStringList TrailChoices(qint32 serverVersion);

private:
    void load();
    void changed();

    QComboBox *m_trail;
    QComboBox *m_sysOperations;
    QLineEdit *m_fileDest;
    QComboBox *m_facility;
    QComboBox *m_priority;
    QPushButton *m_ok;
};

} // namespace Audit
