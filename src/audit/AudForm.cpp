/*
 * Shows the instance's audit set-up as a two-column tree in one tab: three initialization
 * parameters, where the audit table is stored (from dba_extents), and how many records sys.aud$
 * holds in all and with errors. Open either brings forward an existing tab with the same caption
 * or creates the form, which stays empty until actRefreshExecute fills it. Each refresh rebuilds
 * the tree from scratch. Truncation asks first, empties the table and then refreshes.
 * RegisterAuditForms binds the main window's audit command names to the openers of this form and
 * of the related view, options and parameter forms.
 */
#include "AudForm.h"

#include "AudOptsForm.h"
#include "AudParamsForm.h"
#include "AudViewForm.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/MenuButton.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Audit {

namespace {

// This is both the window title and the key Open uses to find a tab that is already open, so
// changing it also changes which tab gets reused.
const QString Caption = QStringLiteral("Управление аудитом");

// Grouping by owner, segment and tablespace gives one row of totals per storage place, and
// actRefreshExecute reads its columns by position 0 to 5.
const QString StorageQuery = QStringLiteral("  SELECT owner, segment_name, tablespace_name,\n"
                                            "         SUM (BYTES) bytes , SUM (blocks) blocks,\n"
                                            "         COUNT (*) extents\n"
                                            "    FROM dba_extents\n"
                                            "   WHERE segment_name = 'AUD$'\n"
                                            "GROUP BY owner, segment_name, tablespace_name");

// The leading constant tags each count: 1 is all records and 2 is records whose returncode is not
// zero. actRefreshExecute chooses the label by this tag, not by row position, and ORDER BY 1 puts
// the total first.
const QString CountQuery = QStringLiteral("  SELECT 1, COUNT(*) cnt\n"
                                          "    FROM sys.aud$\n"
                                          "   UNION ALL\n"
                                          "  SELECT 2, COUNT(*) cnt\n"
                                          "    FROM sys.aud$\n"
                                          "   WHERE returncode <> 0\n"
                                          "ORDER BY 1");

// Column 1 shows the value as text from ValueText, while the raw value is kept under Qt::UserRole
// so it can still be read in its own type.
QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const TAudData &data)
{
    auto *item = new QTreeWidgetItem(parent, {data.Name, Core::TMainDM::ValueText(data.Value)});
    item->setData(1, Qt::UserRole, data.Value);
    return item;
}

// The group row becomes a top-level item with a bold name and an empty value column, and its
// figures are added under it with addItem.
QTreeWidgetItem *addGroup(QTreeWidget *tree, const QString &name)
{
    auto *item = new QTreeWidgetItem(tree, {name, QString()});
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    return item;
}

// Runs a query with the hourglass; its error is shown and the answer is false.
bool openQuery(const QString &sql, Oracle::ResultSet &rows)
{
    // On an error the cursor is restored before the error box opens, so the message is not shown
    // under the hourglass. rows is assigned only when the query succeeds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        rows = Core::MainDM->ucMain()->query(sql);
    } catch (const Oracle::OracleError &error) {
        QApplication::restoreOverrideCursor();
        Core::ShowError(error.text());
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace

// Refresh sits on a tool button, while the other two commands go in the "Действия" menu.
// Truncation starts disabled and only Open may enable it. WA_DeleteOnClose frees the form when its
// tab closes.
TAudForm::TAudForm(QWidget *parent)
    : QWidget(parent)
    , m_tree(new QTreeWidget(this))
    , m_updateTime(new QLabel(QStringLiteral("Обновлено:"), this))
    , m_actionsMenu(new QMenu(this))
    , m_actRefresh(new QAction(QStringLiteral("Обновить"), this))
    , m_actInitParams(new QAction(QStringLiteral("Изменить параметры инициализации аудита..."), this))
    , m_actTruncate(new QAction(QStringLiteral("Очистка таблицы аудита"), this))
{
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    m_actRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_actRefresh->setToolTip(QStringLiteral("Обновить"));
    m_actRefresh->setShortcut(QKeySequence::Refresh);
    // The refresh key then acts only while focus is inside this form, so several open tabs do not
    // compete for it.
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_actTruncate->setEnabled(false);
    connect(m_actRefresh, &QAction::triggered, this, &TAudForm::actRefreshExecute);
    connect(m_actInitParams, &QAction::triggered, this, &TAudForm::actInitParamsExecute);
    connect(m_actTruncate, &QAction::triggered, this, &TAudForm::actTuncateExecute);
    m_actionsMenu->addAction(m_actInitParams);
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(m_actTruncate);

    auto *refresh = new QToolButton(this);
    refresh->setDefaultAction(m_actRefresh);
    refresh->setAutoRaise(true);

    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    m_tree->setRootIsDecorated(true);
    m_tree->setAlternatingRowColors(true);

    Core::LayOutSummaryTab(
        this, {Core::MenuButton(QStringLiteral("Действия"), m_actionsMenu, this), refresh}, m_tree,
        m_updateTime);
}

// Returns nullptr when an existing tab was activated, otherwise the new form. Truncation is
// enabled for user SYS or a connect mode of cmSysDBA or cmSysOper, compared without regard to
// case. With no main form the form is created but placed in no tab.
TAudForm *TAudForm::Open()
{
    if (Core::MainForm && Core::MainForm->ActivateTab(Caption))
        return nullptr;
    auto *form = new TAudForm;
    const QString mode = Core::MainDM->ConnectModeOption();
    form->m_actTruncate->setEnabled(
        Core::MainDM->GetUserName() == QLatin1String("SYS") ||
        mode.compare(QLatin1String("cmSysDBA"), Qt::CaseInsensitive) == 0 ||
        mode.compare(QLatin1String("cmSysOper"), Qt::CaseInsensitive) == 0);
    if (Core::MainForm)
        Core::MainForm->ShowInTab(form);
    return form;
}

void TAudForm::actRefreshExecute()
{
    // Updates stay off while items are added, so the tree is not repainted once per item.
    m_tree->clear();
    m_tree->setUpdatesEnabled(false);
    QTreeWidgetItem *parameters = addGroup(m_tree, QStringLiteral("Параметры инициализации"));
    for (const char *name : {"audit_trail", "audit_file_dest", "audit_sys_operations"}) {
        QVariant value;
        // A failed parameter read shows its error and still adds the row, with an empty value.
        try {
            value = Core::MainDM->GetParamValue(QLatin1String(name));
        } catch (const Oracle::OracleError &error) {
            Core::ShowError(error.text());
        }
        addItem(parameters, {QLatin1String(name), value});
    }
    Oracle::ResultSet rows;
    // The record counts are queried only after the storage query succeeds, so a failure there
    // leaves only the parameters group.
    if (openQuery(StorageQuery, rows)) {
        QTreeWidgetItem *storage = addGroup(m_tree, QStringLiteral("Хранение"));
        // The storage group is added even when no rows come back, and then has no children. The
        // table shows as owner.segment, e.g. "SYS.AUD$".
        for (const QVector<QVariant> &row : std::as_const(rows.rows)) {
            addItem(storage, {QStringLiteral("Таблица"), Core::TMainDM::ValueText(row.value(0)) +
                                                             QLatin1Char('.') +
                                                             Core::TMainDM::ValueText(row.value(1))});
            addItem(storage, {QStringLiteral("Табличное пространство"), row.value(2)});
            addItem(storage, {QStringLiteral("Размер"), Core::FormatSize(row.value(3))});
            addItem(storage, {QStringLiteral("Блоков"), row.value(4)});
            addItem(storage, {QStringLiteral("Экстентов"), row.value(5)});
        }
        if (openQuery(CountQuery, rows)) {
            QTreeWidgetItem *records = addGroup(m_tree, QStringLiteral("Записи"));
            for (const QVector<QVariant> &row : std::as_const(rows.rows)) {
                const int kind = row.value(0).toInt();
                if (kind == 1)
                    addItem(records, {QStringLiteral("Всего"), row.value(1)});
                else if (kind == 2)
                    addItem(records, {QStringLiteral("Ошибок"), row.value(1)});
            }
        }
    }
    // The tree is expanded before the widths are measured, so the child rows count towards the
    // column widths.
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    m_tree->resizeColumnToContents(0);
    m_tree->resizeColumnToContents(1);
    m_updateTime->setText(
        Core::UpdateTimeText());
}

void TAudForm::actInitParamsExecute()
{
    TAudParamsForm::Execute();
}

void TAudForm::actTuncateExecute()
{
    // Only an explicit Yes continues; any other answer leaves the table untouched.
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите полностью очистить таблицу аудита?")) !=
        Core::TDialogForm::ResultYes)
        return;
    Core::MainDM->ExecSQL(QStringLiteral("TRUNCATE TABLE sys.aud$"));
    // Refreshing after the truncation shows the new record counts.
    actRefreshExecute();
}

// The view and options commands pass the request's form id, tab caption and key on to their forms,
// while actAudit and actAudInitParams ignore the request.
void RegisterAuditForms(Core::TMainForm &mainForm)
{
    for (const char *command : {"actAudViewTrail", "actAudViewStatement", "actAudViewSession",
                                "actAudViewExists", "actAudViewObject"}) {
        mainForm.SetOpener(QLatin1String(command), [](const Core::FormRequest &request) {
            TAudViewForm::Open(request.FormId, request.TabCaption, request.FormKey);
        });
    }
    for (const char *command : {"actAudOptsStmt", "actAudOptsPriv", "actAudOptsObj"}) {
        mainForm.SetOpener(QLatin1String(command), [](const Core::FormRequest &request) {
            TAudOptsForm::Open(request.FormId, request.TabCaption, request.FormKey);
        });
    }
    mainForm.SetOpener(QStringLiteral("actAudit"), [](const Core::FormRequest &) { TAudForm::Open(); });
    mainForm.SetOpener(QStringLiteral("actAudInitParams"),
                       [](const Core::FormRequest &) { TAudParamsForm::Execute(); });
}

} // namespace Audit
