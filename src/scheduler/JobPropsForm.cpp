#include "JobPropsForm.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/QvConf.h"
#include "listforms/CommentTab.h"
#include "listforms/SelectForm.h"
#include "listforms/VSTUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>

namespace Scheduler {

namespace {

const QString JobQuery = QStringLiteral(
    "SELECT a.job, b.sid, a.log_user, a.priv_user, a.schema_user, a.what, a.interval,\n"
    "       a.next_date, a.this_date, a.last_date, a.failures, a.total_time, a.broken, \n"
    "       a.nls_env,\n"
    "       DECODE(a.broken, 'Y', 'Выключено', DECODE(b.sid, NULL, 'Ожидает', 'Выполняется')) "
    "status  \n"
    "  FROM dba_jobs a, dba_jobs_running b\n"
    " WHERE a.job = b.job(+) AND a.job = :1");

const char *const pageCaptions[] = {"Общие", "Интервал", "PL/SQL", "NLS", "Дополнительные",
                                    "Комментарий"};
const char *const kindCaptions[] = {"Ежедневно", "Ежемесячно", "Однократно",
                                    "Через интервал времени", "Пользовательский"};
// The pages of the kinds: daily, monthly, every N minutes; the others show the empty one.
enum KindPage { kpDaily, kpMonthly, kpMinutes, kpEmpty };

QString dateText(const QVariant &value)
{
    return value.isValid() ? JobLogDate(value.toDateTime()) : QString();
}

QTimeEdit *timeEdit(QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return edit;
}

} // namespace

TJobPropsForm::TJobPropsForm(int job, QWidget *parent)
    : QDialog(parent)
    , m_createMode(job < 0)
    , m_job(job < 0 ? -1 : job)
    , m_pages(new QTabWidget(this))
    , m_commentPage(new ListForms::TCommentTab(QStringLiteral("JobProps")))
{
    m_pages->addTab(createGeneralPage(), QString::fromUtf8(pageCaptions[pgGeneral]));
    m_pages->addTab(createIntervalPage(), QString::fromUtf8(pageCaptions[pgInterval]));
    m_mWhat = new QPlainTextEdit;
    m_mWhat->setToolTip(QStringLiteral("Выполняемый PL/SQL код задания (what)"));
    m_pages->addTab(m_mWhat, QString::fromUtf8(pageCaptions[pgWhat]));
    m_mNLS = new QPlainTextEdit;
    m_mNLS->setReadOnly(true);
    m_pages->addTab(m_mNLS, QString::fromUtf8(pageCaptions[pgNls]));
    m_pages->addTab(createMorePage(), QString::fromUtf8(pageCaptions[pgMore]));
    m_pages->addTab(m_commentPage, QString::fromUtf8(pageCaptions[pgComment]));
    for (QPlainTextEdit *editor : {m_mWhat, m_mNLS}) {
        QFont font(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        editor->setFont(font);
    }

    auto *buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_btnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_btnApply = buttons->addButton(QStringLiteral("Пременить"), QDialogButtonBox::ApplyRole);
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &TJobPropsForm::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TJobPropsForm::reject);
    connect(m_btnApply, &QPushButton::clicked, this, &TJobPropsForm::btnApplyClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    resize(560, 430);

    m_commentPage->SetBindValue([this](const QString &name, QVariant &value) {
        const QString key = name.toLower();
        if (key == QLatin1String("job"))
            value = QString::number(m_job);
        else if (key == QLatin1String("log_user"))
            value = m_loadedOwner;
        else if (key == QLatin1String("sid"))
            value = m_sid;
        else if (key == QLatin1String("what"))
            value = m_what;
        else
            return false;
        return true;
    });

    if (m_createMode)
        prepareCreate();
    else
        prepareProperties();
    connectChanges();
}

TJobPropsForm::~TJobPropsForm() = default;

QWidget *TJobPropsForm::createGeneralPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_lJob = new QLabel(page);
    m_lJob->setToolTip(QStringLiteral("Идентификатор задания (job)"));
    m_lStatus = new QLabel(page);
    m_lLastDate = new QLabel(page);
    m_lFailures = new QLabel(page);
    m_lTotalTime = new QLabel(page);
    m_cbBroken = new QCheckBox(QStringLiteral("Задание выключено"), page);
    m_deNextDate = new QDateEdit(page);
    m_deNextDate->setCalendarPopup(true);
    m_deNextDate->setMaximumDate(QDate(9999, 12, 31));
    m_tpNextDate = timeEdit(page);
    m_ceLogUser = new QLineEdit(page);
    m_ceLogUser->setValidator(nullptr);
    m_ceLogUserButton = new QToolButton(page);
    m_ceLogUserButton->setText(QStringLiteral("..."));
    connect(m_ceLogUserButton, &QToolButton::clicked, this, &TJobPropsForm::pickOwner);
    connect(m_ceLogUser, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Owner names are typed in upper case, as the server keeps them.
        if (text != text.toUpper()) {
            const int cursor = m_ceLogUser->cursorPosition();
            m_ceLogUser->setText(text.toUpper());
            m_ceLogUser->setCursorPosition(cursor);
        }
    });

    auto *owner = new QHBoxLayout;
    owner->addWidget(m_ceLogUser, 1);
    owner->addWidget(m_ceLogUserButton);
    auto *next = new QHBoxLayout;
    next->addWidget(m_deNextDate, 1);
    next->addWidget(m_tpNextDate, 1);
    form->addRow(QStringLiteral("Идентификатор:"), m_lJob);
    form->addRow(QStringLiteral("Статус:"), m_lStatus);
    form->addRow(QStringLiteral("Дата предыдущего выполнения:"), m_lLastDate);
    form->addRow(QStringLiteral("Сбоев:"), m_lFailures);
    form->addRow(QStringLiteral("Общее время выполнения:"), m_lTotalTime);
    form->addRow(QStringLiteral("Пользователь:"), owner);
    form->addRow(QStringLiteral("Дата следующего выполнения:"), next);
    form->addRow(QString(), m_cbBroken);
    return page;
}

QWidget *TJobPropsForm::createIntervalPage()
{
    auto *page = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("Запускать"), page);
    auto *kinds = new QVBoxLayout(group);
    m_rgInterval = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kindCaptions)); ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(kindCaptions[i]), group);
        m_rgInterval->addButton(button, i);
        kinds->addWidget(button);
    }
    kinds->addStretch(1);
    m_rgInterval->button(int(IntervalKind::UserDefined))->setChecked(true);

    m_intervalPages = new QStackedWidget(page);
    auto *daily = new QWidget;
    auto *dailyForm = new QFormLayout(daily);
    m_tpDailyTime = timeEdit(daily);
    m_cbWorkDay = new QCheckBox(QStringLiteral("Только в рабочие дни"), daily);
    dailyForm->addRow(QStringLiteral("Время начала:"), m_tpDailyTime);
    dailyForm->addRow(QString(), m_cbWorkDay);
    auto *monthly = new QWidget;
    auto *monthlyForm = new QFormLayout(monthly);
    m_seMothlyDay = new QSpinBox(monthly);
    m_seMothlyDay->setRange(1, 31);
    m_tpMonthlyTime = timeEdit(monthly);
    m_cbLastDay = new QCheckBox(QStringLiteral("Последний день месяца"), monthly);
    monthlyForm->addRow(QStringLiteral("Число:"), m_seMothlyDay);
    monthlyForm->addRow(QStringLiteral("Время начала:"), m_tpMonthlyTime);
    monthlyForm->addRow(QString(), m_cbLastDay);
    auto *minutes = new QWidget;
    auto *minutesForm = new QFormLayout(minutes);
    m_seMinutes = new QSpinBox(minutes);
    m_seMinutes->setRange(5, 55);
    m_seMinutes->setSingleStep(5);
    m_seMinutes->setValue(5);
    minutesForm->addRow(QStringLiteral("Минут:"), m_seMinutes);
    m_intervalPages->addWidget(daily);
    m_intervalPages->addWidget(monthly);
    m_intervalPages->addWidget(minutes);
    m_intervalPages->addWidget(new QWidget);
    m_intervalPages->setCurrentIndex(kpEmpty);

    m_eInterval = new QLineEdit(QStringLiteral("TRUNC(SYSDATE+1)"), page);
    auto *top = new QHBoxLayout;
    top->addWidget(group);
    top->addWidget(m_intervalPages, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addWidget(new QLabel(QStringLiteral("Формула интервала:"), page));
    layout->addWidget(m_eInterval);

    connect(m_rgInterval, &QButtonGroup::idClicked, this,
            [this](int id) { SelectIntervalKind(IntervalKind(id)); });
    for (QTimeEdit *edit : {m_tpDailyTime, m_tpMonthlyTime})
        connect(edit, &QTimeEdit::timeChanged, this, &TJobPropsForm::rebuildInterval);
    for (QCheckBox *box : {m_cbWorkDay, m_cbLastDay})
        connect(box, &QCheckBox::toggled, this, &TJobPropsForm::rebuildInterval);
    for (QSpinBox *box : {m_seMothlyDay, m_seMinutes})
        connect(box, &QSpinBox::valueChanged, this, &TJobPropsForm::rebuildInterval);
    connect(m_eInterval, &QLineEdit::textEdited, this, &TJobPropsForm::intervalTyped);
    return page;
}

QWidget *TJobPropsForm::createMorePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_lPrivUser = new QLabel(page);
    m_lSchemaUser = new QLabel(page);
    m_lSID = new QLabel(page);
    m_lSID->setToolTip(QStringLiteral("Идентификатор сеанса выполняющегося задания (sid)"));
    m_lThisDate = new QLabel(page);
    form->addRow(QStringLiteral("Привилегии пользователя:"), m_lPrivUser);
    form->addRow(QStringLiteral("Схема для разбора задания:"), m_lSchemaUser);
    form->addRow(QStringLiteral("Идентификатор сеанса:"), m_lSID);
    form->addRow(QStringLiteral("Дата начала выполнения:"), m_lThisDate);
    return page;
}

void TJobPropsForm::prepareCreate()
{
    setWindowTitle(QStringLiteral("Новое задание"));
    m_cbBroken->setEnabled(false);
    m_btnOk->setText(QStringLiteral("Создать"));
    m_btnOk->setEnabled(false);
    m_btnApply->hide();
    for (int page : {pgComment, pgMore, pgNls})
        m_pages->removeTab(page);
    m_pages->setCurrentIndex(pgGeneral);
    m_deNextDate->setDate(QDate::currentDate().addDays(1));
    m_tpNextDate->setTime(QTime(0, 0));
    m_ceLogUser->setFocus();
}

void TJobPropsForm::prepareProperties()
{
    setWindowTitle(QStringLiteral("Свойства задания:") + QLatin1Char(' ') + QString::number(m_job));
    m_ceLogUser->setReadOnly(true);
    m_ceLogUserButton->setEnabled(false);
    const Oracle::ConnectMode mode = Core::MainDM->ucMain()->connectParams().mode;
    m_mNLS->setReadOnly(!(Core::MainDM->GetUserName() == QLatin1String("SYS") ||
                          mode == Oracle::ConnectMode::SysDba ||
                          mode == Oracle::ConnectMode::SysOper));
    m_btnApply->setEnabled(false);
}

void TJobPropsForm::connectChanges()
{
    connect(m_ceLogUser, &QLineEdit::textChanged, this, &TJobPropsForm::edited);
    connect(m_cbBroken, &QCheckBox::toggled, this, &TJobPropsForm::edited);
    connect(m_deNextDate, &QDateEdit::dateChanged, this, &TJobPropsForm::edited);
    connect(m_tpNextDate, &QTimeEdit::timeChanged, this, &TJobPropsForm::edited);
    connect(m_mWhat, &QPlainTextEdit::textChanged, this, &TJobPropsForm::edited);
    connect(m_mNLS, &QPlainTextEdit::textChanged, this, &TJobPropsForm::edited);
    connect(m_eInterval, &QLineEdit::textChanged, this, &TJobPropsForm::edited);
    connect(m_commentPage, &ListForms::TCommentTab::edited, this, &TJobPropsForm::edited);
}

void TJobPropsForm::edited()
{
    if (m_filling)
        return;
    if (m_createMode)
        m_btnOk->setEnabled(!m_ceLogUser->text().trimmed().isEmpty());
    else
        m_btnApply->setEnabled(true);
}

void TJobPropsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_createMode)
        m_ceLogUser->setFocus();
}

// ---- interval ----------------------------------------------------------------------------------

IntervalKind TJobPropsForm::SelectedIntervalKind() const
{
    return IntervalKind(qMax(0, m_rgInterval->checkedId()));
}

void TJobPropsForm::SelectIntervalKind(IntervalKind kind)
{
    m_rgInterval->button(int(kind))->setChecked(true);
    switch (kind) {
    case IntervalKind::Daily:
        m_intervalPages->setCurrentIndex(kpDaily);
        break;
    case IntervalKind::Monthly:
        m_intervalPages->setCurrentIndex(kpMonthly);
        break;
    case IntervalKind::EveryMinutes:
        m_intervalPages->setCurrentIndex(kpMinutes);
        break;
    case IntervalKind::Once:
    case IntervalKind::UserDefined:
        m_intervalPages->setCurrentIndex(kpEmpty);
        break;
    }
    rebuildInterval();
}

void TJobPropsForm::rebuildInterval()
{
    if (m_filling)
        return;
    IntervalChoice choice;
    choice.kind = SelectedIntervalKind();
    choice.dailyTime = m_tpDailyTime->time();
    choice.workDaysOnly = m_cbWorkDay->isChecked();
    choice.monthlyTime = m_tpMonthlyTime->time();
    choice.monthDay = m_seMothlyDay->value();
    choice.lastDayOfMonth = m_cbLastDay->isChecked();
    choice.minutes = m_seMinutes->value();
    if (!m_createMode)
        choice.userDefined = m_interval;
    m_eInterval->setText(IntervalFormula(choice));
}

void TJobPropsForm::intervalTyped()
{
    if (SelectedIntervalKind() == IntervalKind::UserDefined)
        return;
    // A typed formula is the user's own: the kind follows it without rewriting it.
    m_rgInterval->button(int(IntervalKind::UserDefined))->setChecked(true);
    m_intervalPages->setCurrentIndex(kpEmpty);
}

void TJobPropsForm::pickOwner()
{
    const QString user = ListForms::PickUser(QStringLiteral("Выбор: Пользователь"));
    if (!user.isEmpty())
        m_ceLogUser->setText(user);
}

// ---- loading -----------------------------------------------------------------------------------

bool TJobPropsForm::LoadJob()
{
    QVariant row;
    if (!Core::MainDM->SelectValueParams(JobQuery, {m_job}, row))
        return false;
    const QVariantList values = row.toList();
    if (values.size() < 15)
        return false;
    m_filling = true;
    const QVariant &nextDate = values[7];
    m_loadedOwner = values[2].toString();
    m_sid = ListForms::VSTValueText(values[1]);
    m_nextDate = nextDate.toDateTime();
    m_interval = values[6].toString();
    m_what = values[5].toString();
    m_nls = values[13].toString();
    m_broken = values[12].toString() == QLatin1String("Y");

    m_lJob->setText(ListForms::VSTValueText(values[0]));
    m_ceLogUser->setText(m_loadedOwner);
    m_lLastDate->setText(dateText(values[9]));
    m_lThisDate->setText(dateText(values[8]));
    m_deNextDate->setDate(m_nextDate.date());
    m_tpNextDate->setTime(m_nextDate.time());
    m_eInterval->setText(m_interval);
    m_lStatus->setText(values[14].toString());
    m_lFailures->setText(ListForms::VSTValueText(values[10]));
    m_lTotalTime->setText(Core::FormatInterval(qint64(values[11].toDouble() * 1000)));
    m_cbBroken->setChecked(m_broken);
    m_mWhat->setPlainText(m_what);
    m_mNLS->setPlainText(m_nls);
    m_lSID->setText(m_sid);
    m_lSchemaUser->setText(values[4].toString());
    m_lPrivUser->setText(values[3].toString());
    m_filling = false;
    return true;
}

// ---- applying ----------------------------------------------------------------------------------

QDateTime TJobPropsForm::chosenNextDate() const
{
    return Oracle::serverDateTime(m_deNextDate->date(), m_tpNextDate->time());
}

void TJobPropsForm::writeLog(const JobSettings &settings, const QString &heading,
                             const QVector<JobLogLine> &lines)
{
    if (settings.LogEnable)
        WriteJobLog(settings.LogName, JobLogEntry(heading, lines));
}

bool TJobPropsForm::call(const QString &procedure, QVariantList args)
{
    if (m_owner.Call(procedure, args))
        return true;
    ++m_errors;
    return false;
}

bool TJobPropsForm::applyCreate(const JobSettings &settings)
{
    const QString owner = m_ceLogUser->text().trimmed();
    if (!m_owner.Act(owner, settings)) {
        // Without the owner nothing was created: the dialog stays open with what was typed.
        m_owner.Release();
        m_errors = 1;
        return false;
    }
    m_errors = 0;
    const QDateTime next = chosenNextDate();
    if (m_mWhat->toPlainText().trimmed().isEmpty())
        m_mWhat->setPlainText(QStringLiteral("NULL;"));
    const QString what = m_mWhat->toPlainText();
    const QString interval = m_eInterval->text();
    QVariantList args{-1, what, next, interval};
    if (m_owner.Call(QStringLiteral("sys.dbms_job.submit"), args)) {
        m_job = args.value(0).toInt();
        using namespace JobLogLabel;
        writeLog(settings, JobLogDate(QDateTime::currentDateTime()),
                 {{Action, QStringLiteral("Создание")},
                  {JobLogLabel::Job, QString::number(m_job)},
                  {Owner, owner},
                  {NextDate, JobLogDate(next)},
                  {Interval, interval},
                  {What, what}});
    } else {
        ++m_errors;
    }
    m_owner.Release();
    return m_errors == 0;
}

void TJobPropsForm::applyChanges(const JobSettings &settings)
{
    using namespace JobLogLabel;
    const QDateTime next = chosenNextDate();
    const QString interval = m_eInterval->text();
    const QString what = m_mWhat->toPlainText();
    const bool broken = m_cbBroken->isChecked();
    // Texts compare exactly: a literal, a quoted name or a format mask may differ by case only.
    const bool nextChanged =
        qAbs(Oracle::wallClockMSecs(next) - Oracle::wallClockMSecs(m_nextDate)) >= 1;
    const bool intervalChanged = interval != m_interval;
    const bool whatChanged = what != m_what;
    const bool brokenChanged = broken != m_broken;
    const QString job = QString::number(m_job);
    const QString now = JobLogDate(QDateTime::currentDateTime());
    const QVector<JobLogLine> head{{Action, QStringLiteral("Изменение")}, {JobLogLabel::Job, job},
                                   {Owner, m_loadedOwner}};

    if (nextChanged || intervalChanged || whatChanged || brokenChanged) {
        if (!m_owner.Act(m_loadedOwner, settings)) {
            m_errors = 1;
        } else {
            m_errors = 0;
            if (nextChanged && intervalChanged && whatChanged) {
                if (call(QStringLiteral("sys.dbms_job.change"), {m_job, what, next, interval})) {
                    writeLog(settings, now,
                             head + QVector<JobLogLine>{{OldWhat, m_what},
                                                        {NewWhat, what},
                                                        {OldNextDate, JobLogDate(m_nextDate)},
                                                        {NewNextDate, JobLogDate(next)},
                                                        {OldInterval, m_interval},
                                                        {NewInterval, interval}});
                    Core::ShowInfo(QStringLiteral("Параметры задания №") + job +
                                   QStringLiteral(" изменены."));
                }
            } else {
                if (nextChanged && call(QStringLiteral("sys.dbms_job.next_date"), {m_job, next})) {
                    writeLog(settings, now,
                             head + QVector<JobLogLine>{{OldNextDate, JobLogDate(m_nextDate)},
                                                        {NewNextDate, JobLogDate(next)}});
                    Core::ShowInfo(
                        QStringLiteral("Параметр \"Дата следующего выполнения\" изменён."));
                }
                if (intervalChanged &&
                    call(QStringLiteral("sys.dbms_job.interval"), {m_job, interval})) {
                    writeLog(settings, now,
                             head + QVector<JobLogLine>{{OldInterval, m_interval},
                                                        {NewInterval, interval}});
                    Core::ShowInfo(QStringLiteral("Параметр \"Интервал\" изменён."));
                }
                if (whatChanged && call(QStringLiteral("sys.dbms_job.what"), {m_job, what})) {
                    writeLog(settings, now,
                             head + QVector<JobLogLine>{{OldWhat, m_what}, {NewWhat, what}});
                    Core::ShowInfo(QStringLiteral("Параметр \"PL/SQL\" изменён."));
                }
            }
            if (brokenChanged) {
                // A disabled job waits for the year 4000: enabling it with that date would
                // leave it never running, so the server's own default (now) is taken.
                QVariantList args{m_job, broken};
                if (broken || next.date().year() < 4000)
                    args << next;
                if (call(QStringLiteral("sys.dbms_job.broken"), args)) {
                    QVector<JobLogLine> lines{
                        {Action, broken ? QStringLiteral("Выключение") : QStringLiteral("Включение")},
                        {JobLogLabel::Job, job},
                        {Owner, m_loadedOwner}};
                    if (broken)
                        lines.append({OldNextDate, JobLogDate(next)});
                    writeLog(settings, now, lines);
                    Core::ShowInfo(QStringLiteral("Задание ") +
                                   (broken ? QStringLiteral("выключено")
                                           : QStringLiteral("включено")));
                }
            }
        }
        m_owner.Release();
    }

    const QString nls = m_mNLS->toPlainText();
    if (nls != m_nls) {
        if (Core::MainDM->ExecSQLParams(
                QStringLiteral("UPDATE sys.dba_jobs SET nls_env = :2 WHERE job = :1"),
                {nls, m_job})) {
            writeLog(settings, now + QStringLiteral(" Изменение параметра задания №") + job,
                     {{OldNls, m_nls}, {NewNls, nls}});
            Core::ShowInfo(QStringLiteral("Параметр NLS_ENV изменён."));
        } else {
            ++m_errors;
        }
    }
}

bool TJobPropsForm::Apply()
{
    const JobSettings settings = JobSettings::Read();
    if (m_createMode)
        return applyCreate(settings);
    m_errors = 0;
    applyChanges(settings);
    m_commentPage->SaveSettings();
    return m_errors == 0;
}

void TJobPropsForm::btnApplyClick()
{
    Apply();
    LoadJob();
    m_commentPage->Check();
    m_btnApply->setEnabled(false);
}

void TJobPropsForm::accept()
{
    if ((m_createMode || m_btnApply->isEnabled()) && !Apply())
        return;
    QDialog::accept();
}

bool TJobPropsForm::CreateJob(int &job)
{
    TJobPropsForm form(-1, QApplication::activeWindow());
    const bool ok = Core::execModal(form) == QDialog::Accepted;
    job = form.Job();
    if (ok && job >= 0)
        Core::ShowInfo(QStringLiteral("Задание №") + QString::number(job) +
                       QStringLiteral(" успешно создано"));
    return ok;
}

bool TJobPropsForm::JobProperties(int job)
{
    TJobPropsForm form(job, QApplication::activeWindow());
    if (!form.LoadJob())
        return false;
    form.m_commentPage->ReadSettings();
    connect(form.m_pages, &QTabWidget::currentChanged, &form, [&form](int index) {
        if (form.m_pages->widget(index) == form.m_commentPage)
            form.m_commentPage->Load(QString());
    });
    return Core::execModal(form) == QDialog::Accepted;
}

} // namespace Scheduler
