#include "PreferencesForm.h"

#include "DialogForm.h"
#include "MainDM.h"
#include "MainForm.h"
#include "Modal.h"
#include "QvConf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Core {

namespace {

const QString Application = QStringLiteral("Application");
const QString Interface = QStringLiteral("Interface");
const QString AnimEffects = QStringLiteral("AnimEffects");
const QString Jobs = QStringLiteral("Jobs");
const QString Connect = QStringLiteral("Connect");

// Page tabs standing at the left with rotated captions, all of them in view: the dialog grows
// to the tabs' length rather than scrolling through them.
class SideTabWidget : public QTabWidget
{
public:
    explicit SideTabWidget(QWidget *parent)
        : QTabWidget(parent)
    {
        setTabPosition(QTabWidget::West);
        tabBar()->setUsesScrollButtons(false);
        tabBar()->setExpanding(false);
    }
};

QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    return layout;
}

bool profileFlag(const QString &section, const char *name)
{
    return TQvConf::ToBool(ConfStore->GetValue(section, QLatin1String(name)));
}

bool globalFlag(const QString &section, const char *name)
{
    return TQvConf::ToBool(ConfStore->GetGlobal(section, QLatin1String(name)));
}

} // namespace

TPreferencesForm::TPreferencesForm(QWidget *parent)
    : QDialog(parent)
    , m_pages(new SideTabWidget(this))
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Настройки"));

    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(createApplicationPage(), QStringLiteral("Приложение"));
    m_pages->addTab(createInterfacePage(), QStringLiteral("Интерфейс"));
    m_pages->addTab(createSchedulerPage(), QStringLiteral("Планировщик"));

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::ApplyRole);
    m_ok->setDefault(true);
    m_apply->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &TPreferencesForm::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &TPreferencesForm::Apply);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    // The size it was laid out for, or more where the fonts need it.
    resize(sizeHint().expandedTo(QSize(490, 266)));

    for (QCheckBox *box : {m_tray, m_extendedBorders, m_minimizing, m_grantCreateSession,
                           m_grantExecDbmsJob, m_changePassword, m_jobsLogEnable})
        connect(box, &QCheckBox::toggled, this, &TPreferencesForm::controlChanged);
    connect(m_startForm, &QComboBox::currentIndexChanged, this, &TPreferencesForm::controlChanged);
    connect(m_callTimeout, &QSpinBox::valueChanged, this, &TPreferencesForm::controlChanged);
    connect(m_jobsLogName, &QLineEdit::textChanged, this, &TPreferencesForm::controlChanged);
    connect(m_jobsLogEnable, &QCheckBox::toggled, this, &TPreferencesForm::jobsLogEnableChanged);
    connect(m_jobsLogBrowse, &QToolButton::clicked, this, &TPreferencesForm::BrowseJobsLogName);
    jobsLogEnableChanged();
}

QWidget *TPreferencesForm::createApplicationPage()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = pageLayout(page);
    m_startForm = new QComboBox(page);
    m_startForm->setObjectName(QStringLiteral("cmbStartForm"));
    m_startForm->setMaxVisibleItems(20);
    auto *label = new QLabel(QStringLiteral("При старте открывать форму:"), page);
    label->setBuddy(m_startForm);
    m_tray = new QCheckBox(QStringLiteral("Показывать в области уведомлений панели задач"), page);
    m_tray->setObjectName(QStringLiteral("cbTray"));
    // A call to the server on a network gone silent ends after this many seconds instead of
    // leaving the window waiting; the client library has the timeout from release 18 on.
    m_callTimeout = new QSpinBox(page);
    m_callTimeout->setObjectName(QStringLiteral("seCallTimeout"));
    m_callTimeout->setRange(0, 86400);
    m_callTimeout->setSpecialValueText(QStringLiteral("нет"));
    auto *timeoutLabel =
        new QLabel(QStringLiteral("Предельное время вызова сервера, с:"), page);
    timeoutLabel->setBuddy(m_callTimeout);
    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeoutLabel);
    timeoutRow->addWidget(m_callTimeout);
    timeoutRow->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(m_startForm);
    layout->addSpacing(8);
    layout->addWidget(m_tray);
    layout->addSpacing(8);
    layout->addLayout(timeoutRow);
    layout->addStretch(1);
    return page;
}

QWidget *TPreferencesForm::createInterfacePage()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = pageLayout(page);
    m_extendedBorders = new QCheckBox(QStringLiteral("Расширенные границы"), page);
    m_extendedBorders->setObjectName(QStringLiteral("cbExtendedBorders"));
    auto *animation = new QGroupBox(QStringLiteral("Анимация"), page);
    m_minimizing = new QCheckBox(QStringLiteral("Минимизация приложения"), animation);
    m_minimizing->setObjectName(QStringLiteral("cbMinimizing"));
    auto *animationLayout = new QVBoxLayout(animation);
    animationLayout->addWidget(m_minimizing);
    layout->addWidget(m_extendedBorders);
    layout->addSpacing(8);
    layout->addWidget(animation);
    layout->addStretch(1);
    return page;
}

QWidget *TPreferencesForm::createSchedulerPage()
{
    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto *inner = new QTabWidget(page);
    pageLayout->addWidget(inner);

    auto *jobs = new QWidget(inner);
    auto *layout = new QVBoxLayout(jobs);
    layout->setContentsMargins(8, 6, 8, 6);
    auto *connection = new QGroupBox(QStringLiteral("Подключение"), jobs);
    m_grantCreateSession =
        new QCheckBox(QStringLiteral("Выдавать CREATE SESSION владельцу"), connection);
    m_grantCreateSession->setObjectName(QStringLiteral("cbGrantCreateSession"));
    m_grantExecDbmsJob =
        new QCheckBox(QStringLiteral("Выдавать EXECUTE на DBMS_JOB владельцу"), connection);
    m_grantExecDbmsJob->setObjectName(QStringLiteral("cbGrantExecDbmsJob"));
    m_changePassword = new QCheckBox(QStringLiteral("Менять пароль владельца"), connection);
    m_changePassword->setObjectName(QStringLiteral("cbChangePassword"));
    auto *connectionLayout = new QVBoxLayout(connection);
    connectionLayout->setSpacing(2);
    connectionLayout->addWidget(m_grantCreateSession);
    connectionLayout->addWidget(m_grantExecDbmsJob);
    connectionLayout->addWidget(m_changePassword);

    m_jobsLogEnable = new QCheckBox(QStringLiteral("Вести журнал действий"), jobs);
    m_jobsLogEnable->setObjectName(QStringLiteral("cbJobsLogEnable"));
    m_jobsLogFile = new QWidget(jobs);
    auto *fileLayout = new QHBoxLayout(m_jobsLogFile);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->setSpacing(2);
    m_jobsLogName = new QLineEdit(m_jobsLogFile);
    m_jobsLogName->setObjectName(QStringLiteral("feJobsLogName"));
    m_jobsLogName->setMaxLength(255);
    m_jobsLogBrowse = new QToolButton(m_jobsLogFile);
    m_jobsLogBrowse->setText(QStringLiteral("..."));
    m_jobsLogBrowse->setToolTip(QStringLiteral("Выбрать файл журнала"));
    fileLayout->addWidget(m_jobsLogName, 1);
    fileLayout->addWidget(m_jobsLogBrowse);

    layout->addWidget(connection);
    layout->addWidget(m_jobsLogEnable);
    layout->addWidget(m_jobsLogFile);
    layout->addStretch(1);
    inner->addTab(jobs, QStringLiteral("Задания"));
    return page;
}

void TPreferencesForm::Load()
{
    m_filling = true;
    QVector<StartForm> startForms;
    if (MainForm)
        startForms = MainForm->StartForms();
    std::stable_sort(startForms.begin(), startForms.end(),
                     [](const StartForm &a, const StartForm &b) {
                         return QString::localeAwareCompare(a.Caption, b.Caption) < 0;
                     });
    m_startForm->clear();
    m_startForm->addItem(QStringLiteral("Нет"), 0);
    for (const StartForm &form : std::as_const(startForms))
        m_startForm->addItem(form.Caption, form.Number);

    m_grantCreateSession->setChecked(profileFlag(Jobs, "GrantCreateSess"));
    m_grantExecDbmsJob->setChecked(profileFlag(Jobs, "GrantExecDbmsJob"));
    m_changePassword->setChecked(profileFlag(Jobs, "ChangePass"));
    m_jobsLogEnable->setChecked(profileFlag(Jobs, "LogEnable"));
    m_jobsLogName->setText(TQvConf::ToText(ConfStore->GetValue(Jobs, QStringLiteral("LogName"))));
    const int startForm =
        TQvConf::ToText(ConfStore->GetValue(Application, QStringLiteral("StartForm"))).toInt();
    m_callTimeout->setValue(
        TQvConf::ToText(ConfStore->GetValue(Connect, QStringLiteral("CallTimeout"))).toInt());

    m_extendedBorders->setChecked(globalFlag(Interface, "ExtendedBorders"));
    m_minimizing->setChecked(globalFlag(AnimEffects, "Minimizing"));
    m_tray->setChecked(globalFlag(Application, "Tray"));

    m_startForm->setCurrentIndex(0);
    const int stored = m_startForm->findData(startForm);
    if (stored > 0)
        m_startForm->setCurrentIndex(stored);
    jobsLogEnableChanged();
    m_apply->setEnabled(false);
    m_filling = false;
}

bool TPreferencesForm::Apply()
{
    ConfStore->SetValue(Jobs, QStringLiteral("GrantCreateSess"), m_grantCreateSession->isChecked());
    ConfStore->SetValue(Jobs, QStringLiteral("GrantExecDbmsJob"), m_grantExecDbmsJob->isChecked());
    ConfStore->SetValue(Jobs, QStringLiteral("ChangePass"), m_changePassword->isChecked());
    ConfStore->SetValue(Jobs, QStringLiteral("LogEnable"), m_jobsLogEnable->isChecked());
    ConfStore->SetValue(Jobs, QStringLiteral("LogName"), m_jobsLogName->text());
    ConfStore->SetValue(Application, QStringLiteral("StartForm"),
                        m_startForm->currentData().toInt());
    ConfStore->SetValue(Connect, QStringLiteral("CallTimeout"), m_callTimeout->value());
    // The open connection takes the new timeout at once.
    if (MainDM && MainDM->ucMain())
        MainDM->ucMain()->setCallTimeout(m_callTimeout->value());

    ConfStore->SetGlobal(Application, QStringLiteral("Tray"), m_tray->isChecked());
    ConfStore->SetGlobal(Interface, QStringLiteral("ExtendedBorders"),
                         m_extendedBorders->isChecked());
    ConfStore->SetGlobal(AnimEffects, QStringLiteral("Minimizing"), m_minimizing->isChecked());

    // The window takes the options before the configuration is saved: saving reads the global
    // options back from the window, and would otherwise store the previous ones.
    if (MainForm)
        MainForm->SetShellOptions(m_tray->isChecked(), m_extendedBorders->isChecked(),
                                  m_minimizing->isChecked());
    try {
        ConfStore->Save();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    m_apply->setEnabled(false);
    return true;
}

void TPreferencesForm::BrowseJobsLogName()
{
    QFileDialog dialog(this, QStringLiteral("Журнал действий"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Все файлы (*.*)"), QStringLiteral("Журнал (*.log)")});
    const QFileInfo current(m_jobsLogName->text());
    if (!m_jobsLogName->text().isEmpty()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_jobsLogName->setText(dialog.selectedFiles().first());
}

void TPreferencesForm::controlChanged()
{
    if (!m_filling)
        m_apply->setEnabled(true);
}

void TPreferencesForm::jobsLogEnableChanged()
{
    m_jobsLogFile->setEnabled(m_jobsLogEnable->isChecked());
}

void TPreferencesForm::okClicked()
{
    if (m_apply->isEnabled() && !Apply())
        return;
    accept();
}

void ShowPreferences()
{
    TPreferencesForm form(MainForm ? static_cast<QWidget *>(MainForm)
                                   : QApplication::activeWindow());
    form.Load();
    execModal(form);
}

} // namespace Core
