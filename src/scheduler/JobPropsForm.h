#pragma once

#include "JobInterval.h"
#include "JobLog.h"
#include "JobOwner.h"

#include <QDateTime>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace ListForms {
class TCommentTab;
}

namespace Scheduler {

// A job of the job queue: created, or shown and changed. The job queue calls are made as the
// job's owner; the NLS environment, which only SYS may change, goes over the main connection.
class TJobPropsForm : public QDialog
{
    Q_OBJECT

public:
    enum Page { pgGeneral, pgInterval, pgWhat, pgNls, pgMore, pgComment };

    // job < 0: a new job.
    explicit TJobPropsForm(int job, QWidget *parent = nullptr);
    ~TJobPropsForm() override;

    // The create dialog; true when it closed with OK. job is the new job's number, or -1.
    static bool CreateJob(int &job);
    // The properties of a job; true when it closed with OK.
    static bool JobProperties(int job);

    bool IsCreate() const { return m_createMode; }
    int Job() const { return m_job; }
    int ErrorCount() const { return m_errors; }

    // Runs the changes (or the creation) as the dialog shows them; false when anything failed.
    bool Apply();
    // The "Пременить" button: apply, then load the job again.
    void btnApplyClick();
    void accept() override;

    // Loads the job from the server into every page.
    bool LoadJob();

    QTabWidget *pcMain() const { return m_pages; }
    QLabel *lJob() const { return m_lJob; }
    QLabel *lStatus() const { return m_lStatus; }
    QLabel *lLastDate() const { return m_lLastDate; }
    QLabel *lFailures() const { return m_lFailures; }
    QLabel *lTotalTime() const { return m_lTotalTime; }
    QCheckBox *cbBroken() const { return m_cbBroken; }
    QDateEdit *deNextDate() const { return m_deNextDate; }
    QTimeEdit *tpNextDate() const { return m_tpNextDate; }
    QLineEdit *ceLogUser() const { return m_ceLogUser; }
    QToolButton *ceLogUserButton() const { return m_ceLogUserButton; }
    QButtonGroup *rgInterval() const { return m_rgInterval; }
    QLineEdit *eInterval() const { return m_eInterval; }
    QStackedWidget *IntervalPages() const { return m_intervalPages; }
    QTimeEdit *tpDailyTime() const { return m_tpDailyTime; }
    QCheckBox *cbWorkDay() const { return m_cbWorkDay; }
    QSpinBox *seMothlyDay() const { return m_seMothlyDay; }
    QTimeEdit *tpMonthlyTime() const { return m_tpMonthlyTime; }
    QCheckBox *cbLastDay() const { return m_cbLastDay; }
    QSpinBox *seMinutes() const { return m_seMinutes; }
    QPlainTextEdit *mWhat() const { return m_mWhat; }
    QPlainTextEdit *mNLS() const { return m_mNLS; }
    QLabel *lPrivUser() const { return m_lPrivUser; }
    QLabel *lSchemaUser() const { return m_lSchemaUser; }
    QLabel *lSID() const { return m_lSID; }
    QLabel *lThisDate() const { return m_lThisDate; }
    ListForms::TCommentTab *CommentPage() const { return m_commentPage; }
    QPushButton *btnOk() const { return m_btnOk; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnApply() const { return m_btnApply; }

    // Chooses a schedule kind as a click on its button does.
    void SelectIntervalKind(IntervalKind kind);
    IntervalKind SelectedIntervalKind() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createGeneralPage();
    QWidget *createIntervalPage();
    QWidget *createMorePage();
    void prepareCreate();
    void prepareProperties();
    void connectChanges();
    void edited();
    void rebuildInterval();
    void intervalTyped();
    void pickOwner();
    QDateTime chosenNextDate() const;
    bool applyCreate(const JobSettings &settings);
    void applyChanges(const JobSettings &settings);
    bool call(const QString &procedure, QVariantList args);
    void writeLog(const JobSettings &settings, const QString &heading,
                  const QVector<JobLogLine> &lines);

    bool m_createMode;
    int m_job;
    int m_errors = 0;
    bool m_filling = false;
    TJobOwner m_owner;

    // As loaded.
    QString m_loadedOwner;
    QDateTime m_nextDate;
    QString m_interval;
    QString m_what;
    QString m_nls;
    bool m_broken = false;
    QString m_sid;

    QTabWidget *m_pages;
    QLabel *m_lJob;
    QLabel *m_lStatus;
    QLabel *m_lLastDate;
    QLabel *m_lFailures;
    QLabel *m_lTotalTime;
    QCheckBox *m_cbBroken;
    QDateEdit *m_deNextDate;
    QTimeEdit *m_tpNextDate;
    QLineEdit *m_ceLogUser;
    QToolButton *m_ceLogUserButton;
    QButtonGroup *m_rgInterval;
    QLineEdit *m_eInterval;
    QStackedWidget *m_intervalPages;
    QTimeEdit *m_tpDailyTime;
    QCheckBox *m_cbWorkDay;
    QSpinBox *m_seMothlyDay;
    QTimeEdit *m_tpMonthlyTime;
    QCheckBox *m_cbLastDay;
    QSpinBox *m_seMinutes;
    QPlainTextEdit *m_mWhat;
    QPlainTextEdit *m_mNLS;
    QLabel *m_lPrivUser;
    QLabel *m_lSchemaUser;
    QLabel *m_lSID;
    QLabel *m_lThisDate;
    ListForms::TCommentTab *m_commentPage;
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
    QPushButton *m_btnApply;
};

} // namespace Scheduler
