#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace Core {

// The settings dialog of the "Сервис" menu: the start form and the job scheduler options of the
// current profile, the tray icon and the two skin options of the program.
class TPreferencesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPreferencesForm(QWidget *parent = nullptr);

    // Fills the controls from the configuration store; "Применить" starts disabled.
    void Load();
    // Stores the controls' values, saves the configuration and applies the window options.
    // False when saving failed (the error has been shown); the values stay to apply again.
    bool Apply();

    QTabWidget *Pages() const { return m_pages; }
    QComboBox *cmbStartForm() const { return m_startForm; }
    QCheckBox *cbTray() const { return m_tray; }
    QSpinBox *seCallTimeout() const { return m_callTimeout; }
    QCheckBox *cbExtendedBorders() const { return m_extendedBorders; }
    QCheckBox *cbMinimizing() const { return m_minimizing; }
    QCheckBox *cbGrantCreateSession() const { return m_grantCreateSession; }
    QCheckBox *cbGrantExecDbmsJob() const { return m_grantExecDbmsJob; }
    QCheckBox *cbChangePassword() const { return m_changePassword; }
    QCheckBox *cbJobsLogEnable() const { return m_jobsLogEnable; }
    QLineEdit *feJobsLogName() const { return m_jobsLogName; }
    QToolButton *btnJobsLogName() const { return m_jobsLogBrowse; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    QPushButton *btnApply() const { return m_apply; }

    // Asks for the log file with the file dialog, starting at the file named now.
    void BrowseJobsLogName();

private:
    QWidget *createApplicationPage();
    QWidget *createInterfacePage();
    QWidget *createSchedulerPage();
    void controlChanged();
    void jobsLogEnableChanged();
    void okClicked();

    QTabWidget *m_pages;
    QComboBox *m_startForm = nullptr;
    QCheckBox *m_tray = nullptr;
    QSpinBox *m_callTimeout = nullptr;
    QCheckBox *m_extendedBorders = nullptr;
    QCheckBox *m_minimizing = nullptr;
    QCheckBox *m_grantCreateSession = nullptr;
    QCheckBox *m_grantExecDbmsJob = nullptr;
    QCheckBox *m_changePassword = nullptr;
    QCheckBox *m_jobsLogEnable = nullptr;
    QWidget *m_jobsLogFile = nullptr;
    QLineEdit *m_jobsLogName = nullptr;
    QToolButton *m_jobsLogBrowse = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_filling = false;
};

// Shows the settings dialog modally.
void ShowPreferences();

} // namespace Core
