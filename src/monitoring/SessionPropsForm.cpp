#include "SessionPropsForm.h"

#include "SessionCells.h"
#include "TraceForm.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/MenuButton.h"
#include "core/Modal.h"
#include "core/QvConf.h"
#include "listforms/CatalogReads.h"
#include "listforms/CommentPage.h"
#include "listforms/FindFrame.h"
#include "listforms/SqlEditForm.h"
#include "listforms/VSTExport.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTPrint.h"
#include "listforms/VSTUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace Monitoring {

namespace {

const QString SectionName = QStringLiteral("SessProps");
const QString SQLCommentName = QStringLiteral("SQLComment");
const QString ShowCommentName = QStringLiteral("ShowComment");

constexpr int sessionsForm = 1045;
constexpr qint32 firstRelease10 = 1000000000;

const QString checkSql =
    QStringLiteral("SELECT 'x' FROM sys.v_$session WHERE sid = :1 AND serial# = :2");

const char *const pageCaptions[] = {"Общая",      "Транзакции", "Блокировки", "Курсоры",
                                    "Статистика", "Ожидания",   "Комментарий"};

QString text(const Oracle::ResultSet &rows, int row, const char *column)
{
    const int index = rows.columnIndex(QLatin1String(column));
    return index < 0 ? QString() : ListForms::VSTValueText(rows.rows[row].value(index));
}

QVariant value(const Oracle::ResultSet &rows, int row, const char *column)
{
    const int index = rows.columnIndex(QLatin1String(column));
    return index < 0 ? QVariant() : rows.rows[row].value(index);
}

QTreeWidgetItem *addItem(QTreeWidgetItem *group, const QString &name, const QString &value)
{
    return new QTreeWidgetItem(group, {name, value});
}

QTreeWidgetItem *addGroup(QTreeWidget *tree, const QString &name)
{
    return new QTreeWidgetItem(tree, {name, QString()});
}

// Remembers the expanded rows and the focused row of a general tree by name.
struct TreeState
{
    QStringList expanded;
    QString focused;

    static TreeState of(QTreeWidget *tree)
    {
        TreeState state;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->isExpanded())
                state.expanded << (*it)->text(0);
        }
        if (tree->currentItem())
            state.focused = tree->currentItem()->text(0);
        return state;
    }

    void restore(QTreeWidget *tree) const
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (expanded.contains((*it)->text(0)))
                (*it)->setExpanded(true);
        }
        if (focused.isEmpty())
            return;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem *item = *it;
            if (item->text(0) == focused && (!item->parent() || item->parent()->isExpanded())) {
                tree->setCurrentItem(item);
                return;
            }
        }
    }
};

QTreeWidget *generalTree(QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    tree->setRootIsDecorated(true);
    tree->setAlternatingRowColors(false);
    tree->header()->setStretchLastSection(true);
    return tree;
}

} // namespace

TSessionPropsForm::TSessionPropsForm(const QString &sid, const QString &serial,
                                     const QString &userName, QWidget *parent)
    : QWidget(parent)
    , m_sid(sid)
    , m_serial(serial)
    , m_userName(userName)
    , m_recentRelease(Core::MainDM && Core::MainDM->ServerVersion >= firstRelease10)
    , m_actions(this)
    , m_actRefresh(new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                               QStringLiteral("Обновить"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_actRefresh->setToolTip(QStringLiteral("Обновить"));
    m_actRefresh->setShortcut(QKeySequence::Refresh);
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_actRefresh);
    connect(m_actRefresh, &QAction::triggered, this, &TSessionPropsForm::actRefreshExecute);
    connect(m_actions.actTraceEnable, &QAction::triggered, this,
            &TSessionPropsForm::actTraceEnableExecute);
    connect(m_actions.actTraceDisable, &QAction::triggered, this,
            &TSessionPropsForm::actTraceDisableExecute);
    for (KillKind kind : {KillKind::Kill, KillKind::KillImmediate,
                          KillKind::DisconnectPostTransaction, KillKind::DisconnectImmediate}) {
        connect(m_actions.killAction(kind), &QAction::triggered, this,
                [this, kind] { actKillExecute(kind); });
    }
    createLayout();
}

TSessionPropsForm::~TSessionPropsForm() = default;

QString TSessionPropsForm::CaptionOf(const QString &userName, const QString &sid)
{
    return QStringLiteral("Свойства сеанса: ") + userName + QStringLiteral(" (") + sid +
           QLatin1Char(')');
}

QsciScintilla *TSessionPropsForm::createSqlEditor(QWidget *parent)
{
    auto *editor = new QsciScintilla(parent);
    ListForms::SetupSqlEditor(editor);
    editor->setReadOnly(true);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint &at) {
        QMenu menu(editor);
        QAction *copy = menu.addAction(QStringLiteral("Копировать"), editor, &QsciScintilla::copy);
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(editor->hasSelectedText());
        menu.addAction(QStringLiteral("Выделить всё"), editor, [editor] { editor->selectAll(); })
            ->setShortcut(QKeySequence::SelectAll);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Сохранить SQL в файл ..."), this,
                       [this, editor] { saveSql(editor); });
        menu.exec(editor->mapToGlobal(at));
    });
    return editor;
}

QWidget *TSessionPropsForm::createGeneralPage()
{
    auto *page = new QWidget;
    auto *split = new QSplitter(Qt::Vertical, page);
    auto *trees = new QSplitter(Qt::Horizontal, split);
    m_general1 = generalTree(trees);
    m_general2 = generalTree(trees);
    m_general1->setObjectName(QStringLiteral("vstGeneral1"));
    m_general2->setObjectName(QStringLiteral("vstGeneral2"));
    trees->setStretchFactor(0, 1);
    trees->setStretchFactor(1, 1);
    for (QTreeWidget *tree : {m_general1, m_general2}) {
        connect(tree, &QTreeWidget::itemExpanded, this, [this, tree] {
            if (!m_updatingGeneral)
                tree->resizeColumnToContents(0);
        });
    }

    auto *sqlPanel = new QWidget(split);
    auto *sqlLayout = new QVBoxLayout(sqlPanel);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->setSpacing(0);
    m_sqlTabs = new QTabBar(sqlPanel);
    m_sqlTabs->addTab(QStringLiteral("Текущий SQL"));
    m_sqlTabs->addTab(QStringLiteral("Предыдущий SQL"));
    m_sqlTabs->setExpanding(false);
    m_sqlTabs->setDrawBase(false);
    connect(m_sqlTabs, &QTabBar::currentChanged, this, &TSessionPropsForm::showSqlText);
    m_sqlEditor = createSqlEditor(sqlPanel);
    sqlLayout->addWidget(m_sqlTabs);
    sqlLayout->addWidget(m_sqlEditor, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);
    return page;
}

QWidget *TSessionPropsForm::createGridPage(ListForms::VSTGrid *grid,
                                           ListForms::TFindFrame *findFrame, QLabel *countLabel,
                                           QsciScintilla *lowerEditor)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    grid->setParent(page);
    grid->vstModel().setCellTextFunc(SessionPageCellText);
    connect(&grid->vstModel(), &ListForms::VSTModel::updateEnded, this,
            [this, grid] { gridUpdated(grid); });
    if (findFrame) {
        const int pageIndex = grid == m_cursors ? pgCursors : pgStats;
        auto *tools = new QHBoxLayout;
        auto *exportButton = new QToolButton(page);
        exportButton->setText(QStringLiteral("Сохранить"));
        exportButton->setAutoRaise(true);
        connect(exportButton, &QToolButton::clicked, this,
                [this, grid, pageIndex] { exportGrid(grid, pageIndex); });
        auto *printButton = new QToolButton(page);
        printButton->setText(QStringLiteral("Печать"));
        printButton->setAutoRaise(true);
        connect(printButton, &QToolButton::clicked, this, [grid] { ListForms::VSTPrint(*grid); });
        findFrame->setParent(page);
        countLabel->setParent(page);
        tools->addWidget(exportButton);
        tools->addWidget(printButton);
        tools->addWidget(findFrame, 1);
        tools->addWidget(countLabel);
        layout->addLayout(tools);
    }
    if (lowerEditor) {
        auto *split = new QSplitter(Qt::Vertical, page);
        split->addWidget(grid);
        lowerEditor->setParent(split);
        split->addWidget(lowerEditor);
        layout->addWidget(split, 1);
    } else {
        layout->addWidget(grid, 1);
    }
    return page;
}

void TSessionPropsForm::createLayout()
{
    auto *toolPanel = new QWidget(this);
    auto *tools = new QHBoxLayout(toolPanel);
    tools->setContentsMargins(2, 2, 2, 2);
    auto *refreshButton = new QToolButton(toolPanel);
    refreshButton->setDefaultAction(m_actRefresh);
    refreshButton->setAutoRaise(true);
    auto *actionsMenu = new QMenu(this);
    m_actions.AddTo(actionsMenu);
    auto *actionsButton = Core::MenuButton(QStringLiteral("Действия"), actionsMenu, toolPanel);
    tools->addWidget(refreshButton);
    tools->addWidget(actionsButton);
    tools->addStretch(1);
    m_updateTime = new QLabel(QStringLiteral("Обновление:"), this);

    m_trans = new ListForms::VSTGrid;
    m_locks = new ListForms::VSTGrid;
    m_cursors = new ListForms::VSTGrid;
    m_stats = new ListForms::VSTGrid;
    m_events = new ListForms::VSTGrid;
    m_ffCursors = new ListForms::TFindFrame;
    m_ffStats = new ListForms::TFindFrame;
    m_cursorsCount = new QLabel(QStringLiteral("Строк: "));
    m_statsCount = new QLabel(QStringLiteral("Строк: "));
    m_cursorSqlEditor = createSqlEditor(this);
    connect(m_cursors->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TSessionPropsForm::LoadCursorSQL);

    m_pages = new QTabWidget(this);
    m_pages->addTab(createGeneralPage(), QString::fromUtf8(pageCaptions[pgGeneral]));
    m_pages->addTab(createGridPage(m_trans, nullptr, nullptr, nullptr),
                    QString::fromUtf8(pageCaptions[pgTrans]));
    m_pages->addTab(createGridPage(m_locks, nullptr, nullptr, nullptr),
                    QString::fromUtf8(pageCaptions[pgLocks]));
    m_pages->addTab(createGridPage(m_cursors, m_ffCursors, m_cursorsCount, m_cursorSqlEditor),
                    QString::fromUtf8(pageCaptions[pgCursors]));
    m_pages->addTab(createGridPage(m_stats, m_ffStats, m_statsCount, nullptr),
                    QString::fromUtf8(pageCaptions[pgStats]));
    m_pages->addTab(createGridPage(m_events, nullptr, nullptr, nullptr),
                    QString::fromUtf8(pageCaptions[pgEvents]));

    auto *commentPage = new QWidget;
    auto *commentLayout = new QVBoxLayout(commentPage);
    auto *commentTools = new QHBoxLayout;
    m_showComment = new QCheckBox(QStringLiteral("Показывать комментарий"), commentPage);
    m_editCommentQuery = new QPushButton(QStringLiteral("Изменить запрос"), commentPage);
    commentTools->addWidget(m_showComment);
    commentTools->addStretch(1);
    commentTools->addWidget(m_editCommentQuery);
    m_comment = new QTextBrowser(commentPage);
    m_comment->setOpenLinks(false);
    commentLayout->addLayout(commentTools);
    commentLayout->addWidget(m_comment, 1);
    m_pages->addTab(commentPage, QString::fromUtf8(pageCaptions[pgComment]));
    connect(m_showComment, &QCheckBox::clicked, this, &TSessionPropsForm::showCommentClicked);
    connect(m_editCommentQuery, &QPushButton::clicked, this,
            &TSessionPropsForm::actEditCommentQueryExecute);
    connect(m_pages, &QTabWidget::currentChanged, this, &TSessionPropsForm::pageShown);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolPanel);
    layout->addWidget(m_updateTime);
    layout->addWidget(m_pages, 1);
}

void TSessionPropsForm::setSessionParams(ListForms::ListQuery &query, int count)
{
    const QString values[] = {m_sid, m_serial};
    const QVector<ListForms::TQueryParam> params = query.params();
    for (int i = 0; i < count && i < params.size(); ++i)
        query.findParam(params[i].Name)->Value = values[i];
}

void TSessionPropsForm::prepareQueries()
{
    ListForms::TCatalogReads catalog = ListForms::AppCatalog();
    catalog.PrepareDataSet(m_recentRelease ? 1077 : 1078, uqGSession);
    setSessionParams(uqGSession, 2);
    catalog.PrepareDataSet(1079, uqGStats);
    setSessionParams(uqGStats, 1);
    catalog.PrepareGrid(sessionsForm, m_recentRelease ? 1 : 2, nullptr, uqTrans, *m_trans);
    setSessionParams(uqTrans, 2);
    catalog.PrepareGrid(sessionsForm, 3, nullptr, uqLocks, *m_locks);
    setSessionParams(uqLocks, 1);
    catalog.PrepareGrid(sessionsForm, m_recentRelease ? 4 : 5, m_ffCursors, uqCursors, *m_cursors);
    setSessionParams(uqCursors, 1);
    catalog.PrepareGrid(sessionsForm, 6, m_ffStats, uqStats, *m_stats);
    setSessionParams(uqStats, 1);
    catalog.PrepareGrid(sessionsForm, 7, nullptr, uqEvents, *m_events);
    setSessionParams(uqEvents, 1);
}

TSessionPropsForm *TSessionPropsForm::Open(const QString &sid, const QString &serial,
                                           const QString &userName)
{
    const QString caption = CaptionOf(userName, sid);
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TSessionPropsForm(sid, serial, userName);
    try {
        form->m_commentSql = Core::ConfStore->GetValue(SectionName, SQLCommentName).toString();
        form->m_showComment->setChecked(
            Core::TQvConf::ToBool(Core::ConfStore->GetValue(SectionName, ShowCommentName)));
        form->prepareQueries();
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        delete form;
        return nullptr;
    }
    form->setWindowTitle(caption);
    form->CommentCheck();
    form->m_loaded[pgGeneral] = true;
    form->actRefreshExecute();
    form->expandGeneralTrees();
    if (Core::MainForm)
        Core::MainForm->ShowInTab(form);
    else
        form->show();
    return form;
}

void TSessionPropsForm::expandGeneralTrees()
{
    m_updatingGeneral = true;
    m_general1->expandAll();
    m_general2->expandAll();
    m_updatingGeneral = false;
    m_general1->resizeColumnToContents(0);
    m_general2->resizeColumnToContents(0);
}

void TSessionPropsForm::actRefreshExecute()
{
    for (int page = 0; page < PageCount; ++page) {
        if (m_loaded[page])
            reloadPage(page);
    }
    m_updateTime->setText(Core::UpdateTimeText());
}

void TSessionPropsForm::pageShown(int page)
{
    if (page < 0 || page >= PageCount || m_loaded[page])
        return;
    m_loaded[page] = true;
    reloadPage(page);
}

void TSessionPropsForm::checkSessionExists()
{
    QVariant found;
    if (Core::MainDM->SelectValueParams(checkSql, {m_sid, m_serial}, found) &&
        found.toString() != QLatin1String("x"))
        Core::ShowInfo(QStringLiteral("Сеанс отсутствует!"));
}

void TSessionPropsForm::reloadPage(int page)
{
    checkSessionExists();
    switch (page) {
    case pgGeneral:
        reloadGeneral();
        break;
    case pgTrans:
        reloadGrid(uqTrans, *m_trans, nullptr);
        break;
    case pgLocks:
        reloadGrid(uqLocks, *m_locks, nullptr);
        break;
    case pgCursors:
        reloadGrid(uqCursors, *m_cursors, m_ffCursors);
        break;
    case pgStats:
        reloadGrid(uqStats, *m_stats, m_ffStats);
        break;
    case pgEvents:
        reloadGrid(uqEvents, *m_events, nullptr);
        break;
    case pgComment:
        reloadComment();
        break;
    }
}

void TSessionPropsForm::reloadGrid(ListForms::ListQuery &query, ListForms::VSTGrid &grid,
                                   ListForms::TFindFrame *findFrame)
{
    query.setSession(Core::MainDM->ucMain());
    ListForms::VSTFillFromQuery(query, grid, findFrame, true);
}

void TSessionPropsForm::gridUpdated(ListForms::VSTGrid *grid)
{
    ListForms::VSTAutoFitColumns(*grid, m_pages->currentIndex() == pgGeneral);
    const int shown = grid->vstModel().shownCount();
    if (grid == m_cursors)
        m_cursorsCount->setText(QStringLiteral("Строк: %1").arg(shown));
    else if (grid == m_stats)
        m_statsCount->setText(QStringLiteral("Строк: %1").arg(shown));
}

void TSessionPropsForm::reloadGeneral()
{
    const TreeState left = TreeState::of(m_general1);
    const TreeState right = TreeState::of(m_general2);
    m_updatingGeneral = true;
    m_general1->clear();
    m_general2->clear();
    Oracle::ResultSet session;
    Oracle::ResultSet stats;
    try {
        uqGSession.setSession(Core::MainDM->ucMain());
        session = uqGSession.open();
        uqGStats.setSession(Core::MainDM->ucMain());
        stats = uqGStats.open();
    } catch (const Oracle::OracleError &error) {
        Core::MainDM->LogFailure(session.columns.isEmpty() ? uqGSession.sql() : uqGStats.sql(),
                                 error);
        Core::ShowError(error.text());
    }
    fillGeneral(session, stats);
    left.restore(m_general1);
    right.restore(m_general2);
    m_updatingGeneral = false;
    if (m_pages->currentIndex() == pgGeneral) {
        m_general1->resizeColumnToContents(0);
        m_general2->resizeColumnToContents(0);
    }
}

void TSessionPropsForm::fillGeneral(const Oracle::ResultSet &session,
                                    const Oracle::ResultSet &stats)
{
    m_sqlTexts[0].clear();
    m_sqlTexts[1].clear();
    for (int row = 0; row < session.rows.size(); ++row) {
        auto t = [&](const char *column) { return text(session, row, column); };
        QTreeWidgetItem *server = addGroup(m_general1, QStringLiteral("Сервер"));
        addItem(server, QStringLiteral("SID"), t("sid"));
        addItem(server, QStringLiteral("SERIAL"), t("serial#"));
        addItem(server, QStringLiteral("SPID"), t("spid"));
        addItem(server, QStringLiteral("USERNAME"), t("username"));
        QTreeWidgetItem *status = addItem(server, QStringLiteral("STATUS"), t("status"));
        if (t("status") == QLatin1String("ACTIVE"))
            status->setForeground(1, Qt::red);
        else if (t("status") == QLatin1String("KILLED"))
            status->setForeground(1, QColor(192, 192, 192));
        addItem(server, QStringLiteral("LOGON_TIME"), t("logon_time"));
        QTreeWidgetItem *client = addGroup(m_general1, QStringLiteral("Клиент"));
        addItem(client, QStringLiteral("OSUSER"), t("osuser"));
        addItem(client, QStringLiteral("TERMINAL"), t("terminal"));
        QTreeWidgetItem *application = addGroup(m_general1, QStringLiteral("Приложение"));
        addItem(application, QStringLiteral("COMMAND"), t("command"));
        addItem(application, QStringLiteral("PROGRAM"), t("program"));
        for (const char *optional : {"module", "action", "client_info"}) {
            if (!t(optional).isEmpty())
                addItem(application, QString::fromLatin1(optional).toUpper(), t(optional));
        }
        const QVariant lastCall = value(session, row, "last_call_et");
        addItem(application, QStringLiteral("LAST_CALL_ET"),
                lastCall.isValid() ? Core::FormatInterval(qint64(lastCall.toDouble() * 1000))
                                   : QString());

        QTreeWidgetItem *wait = addGroup(m_general2, QStringLiteral("Ожидание"));
        addItem(wait, QStringLiteral("SEQ"), t("seq#"));
        addItem(wait, QStringLiteral("EVENT"), t("event"));
        for (const auto &p :
             {std::pair{"P1", "p1"}, std::pair{"P2", "p2"}, std::pair{"P3", "p3"}}) {
            const QString parameter = QLatin1String(p.second);
            const QString name = text(session, row, qPrintable(parameter + QStringLiteral("text")));
            if (!name.isEmpty())
                addItem(wait, QLatin1String(p.first),
                        name + QLatin1Char('=') + text(session, row, p.second));
        }
        addItem(wait, QStringLiteral("STATE"), t("state"));
        const QVariant waitTime = value(session, row, "wait_time");
        const QVariant special = SpecialWaitText(waitTime, value(session, row, "seconds_in_wait"));
        addItem(wait, QStringLiteral("TIME"),
                special.isValid() ? special.toString() : t("wait_time") + QStringLiteral(" мсек."));
        QTreeWidgetItem *io = addGroup(m_general2, QStringLiteral("Ввод-Вывод"));
        addItem(io, QStringLiteral("PHYSICAL_READS"), t("physical_reads"));
        addItem(io, QStringLiteral("LOGICAL_READS"), t("logical_reads"));
        addItem(io, QStringLiteral("BLOCK_GETS"), t("block_gets"));
        addItem(io, QStringLiteral("BLOCK_CHANGES"), t("block_changes"));

        if (m_recentRelease) {
            m_sqlTexts[0] = Core::MainDM->GetSQLTextById(t("sql_id"));
            m_sqlTexts[1] = Core::MainDM->GetSQLTextById(t("prev_sql_id"));
        } else {
            m_sqlTexts[0] =
                Core::MainDM->GetSQLTextByAddress(t("sql_address"), t("sql_hash_value"));
            m_sqlTexts[1] =
                Core::MainDM->GetSQLTextByAddress(t("prev_sql_addr"), t("prev_hash_value"));
        }
    }
    showSqlText();

    QTreeWidgetItem *statistics = addGroup(m_general2, QStringLiteral("Статистика"));
    for (int row = 0; row < stats.rows.size(); ++row)
        addItem(statistics, text(stats, row, "name"), text(stats, row, "value"));
}

void TSessionPropsForm::showSqlText()
{
    if (m_sqlEditor)
        m_sqlEditor->setText(m_sqlTexts[m_sqlTabs->currentIndex() == 1 ? 1 : 0]);
}

void TSessionPropsForm::LoadCursorSQL()
{
    if (m_cursors->focusedNode() < 0) {
        m_cursorSqlEditor->clear();
        return;
    }
    auto cell = [this](const char *name) {
        return ListForms::VSTFocusedValue(*m_cursors, QLatin1String(name));
    };
    m_cursorSqlEditor->setText(
        m_recentRelease ? Core::MainDM->GetSQLTextById(cell("SQL_ID"))
                        : Core::MainDM->GetSQLTextByAddress(cell("ADDRESS"), cell("HASH_VALUE")));
}

// ---- comment page ------------------------------------------------------------------------------

void TSessionPropsForm::CommentCheck()
{
    if (m_commentSql.trimmed().isEmpty() && m_showComment->isChecked()) {
        Core::ShowError(
            QStringLiteral("Не указан запрос для комментария. Вывод информации будет отключён."));
        m_showComment->setChecked(false);
        Core::ConfStore->SetValue(SectionName, ShowCommentName, QStringLiteral("False"));
    }
    if (!m_showComment->isChecked())
        m_comment->clear();
}

void TSessionPropsForm::reloadComment()
{
    m_comment->clear();
    if (!m_showComment->isChecked())
        return;
    QStringList pages;
    if (ListForms::CommentPages(m_commentSql, m_userName, pages)) {
        m_comment->setHtml(pages.join(QString()));
        return;
    }
    m_showComment->setChecked(false);
    Core::ConfStore->SetValue(SectionName, ShowCommentName, QStringLiteral("False"));
}

void TSessionPropsForm::showCommentClicked()
{
    m_comment->clear();
    m_comment->setEnabled(m_showComment->isChecked());
    Core::ConfStore->SetValue(SectionName, ShowCommentName,
                              m_showComment->isChecked() ? QStringLiteral("True")
                                                         : QStringLiteral("False"));
    CommentCheck();
    if (m_showComment->isChecked())
        reloadComment();
}

void TSessionPropsForm::actEditCommentQueryExecute()
{
    QString sql = m_commentSql;
    if (!ListForms::EditSQLText(sql, false))
        return;
    m_commentSql = sql;
    Core::ConfStore->SetValue(SectionName, SQLCommentName, sql);
    CommentCheck();
    if (m_showComment->isChecked())
        reloadComment();
}

// ---- actions -----------------------------------------------------------------------------------

void TSessionPropsForm::actKillExecute(KillKind kind)
{
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите ") + KillVerb(kind) +
                       QStringLiteral(" этот сеанс?")) != Core::TDialogForm::ResultYes)
        return;
    KillSession(kind, m_sid, m_serial);
    actRefreshExecute();
}

void TSessionPropsForm::actTraceEnableExecute()
{
    SessionTraceEnable(m_sid, m_serial);
}

void TSessionPropsForm::actTraceDisableExecute()
{
    SessionTraceDisable(m_sid, m_serial);
}

void TSessionPropsForm::saveSql(QsciScintilla *editor)
{
    const QString fileName = ListForms::AskSqlFileName(
        this, QFileDialog::AcceptSave, (m_userName + QLatin1Char('_') + m_sid).toLower());
    if (!fileName.isEmpty())
        ListForms::WriteSqlFile(fileName, editor->text());
}

void TSessionPropsForm::exportGrid(ListForms::VSTGrid *grid, int page)
{
    const QString name = QString(windowTitle()).remove(QLatin1Char(':')) + QStringLiteral(" - ") +
                         QString::fromUtf8(pageCaptions[page]);
    ListForms::VSTExport(*grid, name);
}

} // namespace Monitoring
