/*
 * Shows and edits one tablespace's general settings and its list of files, either for a new
 * tablespace or for an existing one, and turns the edits into SQL statements. The constructor
 * builds a General page and a Files page. In create mode the file grid starts empty. Otherwise the
 * general row is read at once, and a query bound to the tablespace name is prepared; the files are
 * fetched only when the Files tab is first shown. File edits mark grid rows as added, changed or
 * deleted. GenerateScript walks those row states and compares the general fields with values
 * remembered at load. While m_loading is set, combo and edit signals do not count as user changes.
 */
#include "StorTSPropsForm.h"

#include "StorageFileForm.h"

#include "core/Formatters.h"
#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MenuButton.h"
#include "core/Modal.h"
#include "core/SqlQuote.h"
#include "listforms/CatalogReads.h"
#include "listforms/FindFrame.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Storage {

namespace {

using ListForms::TVSTData;
using ListForms::VSTGetDataValue;
using ListForms::VSTGetOldValue;
using ListForms::VSTSetDataValue;

// The server version is compared with these values as one integer, using >= or <, so a server
// exactly at a value counts as that release.
constexpr qint32 Release9 = 900000000;
constexpr qint32 Release10 = 1000000000;
constexpr qint32 Release102 = 1002000000;

// Field names of a file row in the grid model. REUSE is appended by rowNames when the grid has no
// such column, and it is passed to the loader as an extra field.
const QString FileIdName = QStringLiteral("FILE_ID");
const QString FileNameName = QStringLiteral("FILE_NAME");
const QString StatusName = QStringLiteral("STATUS");
const QString BytesName = QStringLiteral("BYTES");
const QString AutoextensibleName = QStringLiteral("AUTOEXTENSIBLE");
const QString ReuseName = QStringLiteral("REUSE");

// Read on every call, so each check follows the version held by the main data module at that
// moment.
qint32 version()
{
    return Core::MainDM->ServerVersion;
}

// The current value of a field as text; oldText gives the value the row had when loaded, and
// AlterScript compares the two.
QString text(const TVSTData &row, const QString &name)
{
    return ListForms::VSTValueText(VSTGetDataValue(row, name));
}

QString oldText(const TVSTData &row, const QString &name)
{
    return ListForms::VSTValueText(VSTGetOldValue(row, name));
}

// Produces the same spelling as the AUTOEXTENSIBLE text that rows are compared against.
QString yesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

// The label is parented to the buddy's parent, so the buddy must already have a parent widget;
// setBuddy lets the label's shortcut move focus to the field.
QLabel *label(const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

} // namespace

// m_loading is set before the pages are built, so filling the combos does not mark the dialog
// changed. The version-dependent items are appended after the General page exists.
TStorTSPropsForm::TStorTSPropsForm(bool createMode, const QString &name, QWidget *parent)
    : TStorPropsDialog(createMode, parent)
    , m_tsName(name)
    , m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("StorTSPropsForm"));
    m_loading = true;
    createGeneralPage();
    createFilesPage();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    AddButtons(layout);
    resize(640, 420);

    // BIGFILE becomes index 1, which CreateScript and loadGeneralPage test by index.
    if (version() >= Release10)
        m_fileType->addItem(QStringLiteral("BIGFILE"));
    // UNDO becomes index 2, after TEMPORARY, so keyword() still gives DATAFILE for it; only index
    // 1 gives TEMPFILE.
    if (version() >= Release9)
        m_tsType->addItem(QStringLiteral("UNDO"));
    m_name->setText(name);
    ListForms::TCatalogReads catalog = ListForms::AppCatalog();
    // Create mode: the fields become editable, and refresh and the update time are hidden because
    // there is nothing on the server to read yet.
    if (createMode) {
        setWindowTitle(QStringLiteral("Новое табличное пространство"));
        m_name->setReadOnly(false);
        m_fileType->setEnabled(version() >= Release10);
        if (version() >= Release9) {
            m_blockSize->setEnabled(true);
            // Selects the database block size in KB. For example, 8192 bytes gives "8", which
            // selects the "8 Кбайт" item; a size not in the list gives index -1 and leaves nothing
            // selected.
            m_blockSize->setCurrentIndex(m_blockSize->findData(dbBlockSizeText()));
        }
        m_tsType->setEnabled(true);
        m_segSM->setEnabled(true);
        m_actRefresh->setVisible(false);
        m_updateTime->setVisible(false);
        m_updateSeparator->setVisible(false);
        // The grid is set up without a query because a new tablespace has no files. Grid 3 is used
        // before Release10 and grid 1 from it on.
        catalog.SetupGrid(1064, version() < Release10 ? 3 : 1, m_find, *m_files);
        m_name->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Свойства табличного пространства:") + QLatin1Char(' ') +
                       name);
        loadGeneralPage();
        // A TEMPORARY tablespace uses grid 2, and its status combo is locked. Other tablespaces
        // use grid 3 before Release10 and grid 1 otherwise.
        const int grid = kind() == QLatin1String("TEMPORARY") ? 2 : version() < Release10 ? 3 : 1;
        if (grid == 2)
            m_status->setEnabled(false);
        // The query gets its parameter here, but it runs only in loadFilesPage, when the Files tab
        // is first opened.
        catalog.PrepareGrid(1064, grid, m_find, m_filesQuery, *m_files);
        if (ListForms::TQueryParam *param = m_filesQuery.findParam(QStringLiteral("1")))
            param->Value = name;
    }
    // Cleared only after all loading, so the initial values are not seen as edits; the file
    // actions then match the still empty grid.
    m_loading = false;
    UpdateFileActions();
}

void TStorTSPropsForm::createGeneralPage()
{
    auto *page = new QWidget(m_pages);
    auto *form = new QFormLayout(page);
    m_name = new QLineEdit(page);
    m_name->setReadOnly(true);
    // Names are typed in upper case, as the server keeps them.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const int at = m_name->cursorPosition();
        m_name->setText(typed.toUpper());
        m_name->setCursorPosition(at);
    });
    m_fileType = new QComboBox(page);
    m_fileType->addItem(QStringLiteral("SMALLFILE"));
    m_fileType->setEnabled(false);
    m_tsType = new QComboBox(page);
    m_tsType->addItems({QStringLiteral("PERMANENT"), QStringLiteral("TEMPORARY")});
    m_tsType->setEnabled(false);
    m_status = new QComboBox(page);
    m_status->addItems({QStringLiteral("ONLINE"), QStringLiteral("OFFLINE")});
    m_segSM = new QComboBox(page);
    m_segSM->addItems({QStringLiteral("AUTO"), QStringLiteral("MANUAL")});
    m_segSM->setToolTip(QStringLiteral("Управление пространством сегментов"));
    m_segSM->setEnabled(false);
    m_blockSize = new QComboBox(page);
    for (const char *size : {"2", "4", "8", "16", "32"})
        m_blockSize->addItem(QLatin1String(size) + QStringLiteral(" Кбайт"),
                             QString::fromLatin1(size));
    // No block size is selected at first; CreateScript writes no BLOCKSIZE while the current data
    // is empty.
    m_blockSize->setCurrentIndex(-1);
    m_blockSize->setEnabled(false);
    form->addRow(label(QStringLiteral("Имя:"), m_name), m_name);
    form->addRow(label(QStringLiteral("Тип файла:"), m_fileType), m_fileType);
    form->addRow(label(QStringLiteral("Тип пространства:"), m_tsType), m_tsType);
    form->addRow(label(QStringLiteral("Статус:"), m_status), m_status);
    form->addRow(label(QStringLiteral("Управление сегментом:"), m_segSM), m_segSM);
    form->addRow(label(QStringLiteral("Размер блока:"), m_blockSize), m_blockSize);
    m_pages->addTab(page, QStringLiteral("Общая"));

    // Shared handler for every general field: it does nothing while loading, and otherwise marks
    // the dialog changed and re-checks the buttons.
    const auto changed = [this] {
        if (m_loading)
            return;
        Changed();
        EvaluateButtons();
    };
    connect(m_name, &QLineEdit::textChanged, this, changed);
    for (QComboBox *combo : {m_fileType, m_status, m_segSM, m_blockSize})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    // kindChosen runs first and resets the status, segment and block size combos, which fire their
    // own change signals; the kind change is then recorded too.
    connect(m_tsType, &QComboBox::currentIndexChanged, this, [this, changed] {
        if (m_loading)
            return;
        kindChosen();
        changed();
    });
}

void TStorTSPropsForm::createFilesPage()
{
    auto *page = new QWidget(m_pages);
    m_files = new ListForms::VSTGrid(page);
    m_files->setObjectName(QStringLiteral("vstFiles"));
    m_find = new ListForms::TFindFrame(page);
    m_filesMenu = new QMenu(page);
    // The actions are children of the page; the menu and the tool button both use them.
    m_actRefresh = new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                               QStringLiteral("Обновить"), page);
    m_actAddFile = new QAction(QStringLiteral("Добавить новый файл..."), page);
    m_actAddFileAs = new QAction(QStringLiteral("Добавить новый файл как..."), page);
    m_actAddFileAs->setToolTip(
        QStringLiteral("Добавить файл на основании параметров выбранного файла"));
    m_actEditFile = new QAction(QStringLiteral("Редактировать..."), page);
    m_actOnline = new QAction(QStringLiteral("Включить файл"), page);
    m_actOffline = new QAction(QStringLiteral("Выключить файл"), page);
    m_actDelete = new QAction(QStringLiteral("Удалить"), page);
    m_filesMenu->addAction(m_actAddFile);
    m_filesMenu->addAction(m_actAddFileAs);
    m_filesMenu->addSeparator();
    m_filesMenu->addAction(m_actEditFile);
    m_filesMenu->addSeparator();
    m_filesMenu->addAction(m_actOnline);
    m_filesMenu->addAction(m_actOffline);
    m_filesMenu->addSeparator();
    m_filesMenu->addAction(m_actDelete);
    connect(m_actRefresh, &QAction::triggered, this, &TStorTSPropsForm::actRefreshExecute);
    connect(m_actAddFile, &QAction::triggered, this, &TStorTSPropsForm::actAddFileExecute);
    connect(m_actAddFileAs, &QAction::triggered, this, &TStorTSPropsForm::actAddFileAsExecute);
    connect(m_actEditFile, &QAction::triggered, this, &TStorTSPropsForm::actEditFileExecute);
    connect(m_actOnline, &QAction::triggered, this, &TStorTSPropsForm::actOnlineFileExecute);
    connect(m_actOffline, &QAction::triggered, this, &TStorTSPropsForm::actOfflineFileExecute);
    connect(m_actDelete, &QAction::triggered, this, &TStorTSPropsForm::actDeleteFileExecute);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    auto *refresh = new QToolButton(page);
    refresh->setDefaultAction(m_actRefresh);
    refresh->setAutoRaise(true);
    tools->addWidget(refresh);
    tools->addWidget(Core::MenuButton(QStringLiteral("Действия"), m_filesMenu, page));
    tools->addWidget(m_find, 1);
    m_rowCount = new QLabel(QStringLiteral("Строк: 0"), page);
    m_updateTime = new QLabel(QStringLiteral("Обновление: "), page);
    auto *status = new QHBoxLayout;
    status->addWidget(m_rowCount);
    m_updateSeparator = new QLabel(QStringLiteral("  |  "), page);
    status->addWidget(m_updateSeparator);
    status->addWidget(m_updateTime);
    status->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(tools);
    layout->addWidget(m_files, 1);
    layout->addLayout(status);
    m_pages->addTab(page, QStringLiteral("Файлы"));

    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    // The action states are refreshed before the menu pops up, so they match the selection at the
    // click.
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateFileActions();
        m_filesMenu->popup(m_files->viewport()->mapToGlobal(at));
    });
    // A double-click edits only when exactly one row is selected, which is the edit action's
    // enabling rule.
    connect(m_files, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateFileActions();
        if (m_actEditFile->isEnabled())
            actEditFileExecute();
    });
    connect(m_files->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TStorTSPropsForm::UpdateFileActions);
    connect(m_files->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TStorTSPropsForm::UpdateFileActions);
    // The row-count label follows each model update, including appends done by addFileRow.
    connect(&m_files->vstModel(), &ListForms::VSTModel::updateEnded, this, [this] {
        m_rowCount->setText(QStringLiteral("Строк: %1").arg(m_files->vstModel().shownCount()));
    });
    // Lazy load: in properties mode the files are fetched the first time the Files tab is shown,
    // and never again on later tab switches.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pgFiles && !CreateMode() && !m_filesLoaded)
            loadFilesPage();
        UpdateFileActions();
    });
}

// db_block_size is in bytes and is turned into the KB text used as item data of the block size
// combo; for example, 16384 gives "16".
QString TStorTSPropsForm::dbBlockSizeText()
{
    return QString::number(
        Core::MainDM->GetParamValue(QStringLiteral("db_block_size")).toLongLong() / 1024);
}

// Gives the combo text, one of PERMANENT, TEMPORARY or UNDO, as the caller may compare it or put
// it into SQL.
QString TStorTSPropsForm::kind() const
{
    return m_tsType->currentText();
}

// Only TEMPORARY (index 1) gives TEMPFILE; PERMANENT and UNDO both give DATAFILE.
QString TStorTSPropsForm::keyword() const
{
    return m_tsType->currentIndex() == 1 ? QStringLiteral("TEMPFILE") : QStringLiteral("DATAFILE");
}

void TStorTSPropsForm::loadGeneralPage()
{
    // The data set is chosen strictly above Release10 for the first id. A server exactly at
    // Release10, or from Release9 up, gets the second id; older servers get the third.
    const int dataSet = version() > Release10 ? 1067 : version() >= Release9 ? 1068 : 1069;
    QVariantHash row;
    // If the read fails or returns no row, the fields keep what they show and m_remembered is left
    // as it was.
    if (!ReadDataSetRow(dataSet, m_tsName, row) || row.isEmpty())
        return;
    auto value = [&](const char *name) {
        return ListForms::VSTValueText(row.value(QLatin1String(name)));
    };
    // The flag is saved and put back, because this runs both from the constructor, with loading
    // already set, and from ReloadPages.
    const bool wasLoading = m_loading;
    m_loading = true;
    // Read only above Release10, since BIGFILE exists in the combo only from Release10.
    if (version() > Release10)
        m_fileType->setCurrentIndex(value("BIGFILE") == QLatin1String("YES") ? 1 : 0);
    // A CONTENTS value not in the combo gives index -1, which clears the selection.
    m_tsType->setCurrentIndex(m_tsType->findText(value("CONTENTS")));
    if (version() >= Release9) {
        m_segSM->setCurrentIndex(m_segSM->findText(value("SEGMENT_SPACE_MANAGEMENT")));
        // BLOCK_SIZE is turned from bytes into KB in the same way as dbBlockSizeText, so findData
        // matches the item data.
        m_blockSize->setCurrentIndex(
            m_blockSize->findData(QString::number(value("BLOCK_SIZE").toLongLong() / 1024)));
    }
    const QString status = value("STATUS");
    // Any status other than OFFLINE is shown as ONLINE.
    m_status->setCurrentIndex(status == QLatin1String("OFFLINE") ? 1 : 0);
    // The loaded contents and status become the baseline. AlterScript writes an ALTER TABLESPACE
    // only where the current combo text differs from it.
    m_remembered.Clear();
    m_remembered.Add(QStringLiteral("CONTENTS"), kind());
    m_remembered.Add(QStringLiteral("STATUS"), m_status->currentText());
    m_loading = wasLoading;
}

void TStorTSPropsForm::loadFilesPage()
{
    // The session is set before every load, including reloads after apply or refresh.
    m_filesQuery.setSession(Core::MainDM->ucMain());
    // On a server error the message is shown, but the page still counts as loaded, so switching
    // tabs does not retry; refresh does.
    try {
        ListForms::VSTFillFromQueryAll(m_filesQuery, *m_files, m_find, {ReuseName}, {false}, false);
    } catch (const Oracle::OracleError &e) {
        Core::ShowError(e.text());
    }
    m_filesLoaded = true;
    m_updateTime->setText(
        Core::UpdateTimeText());
    UpdateFileActions();
}

void TStorTSPropsForm::ReloadPages()
{
    // The general page is read again too, so that the next script starts from what the
    // server now has.
    loadGeneralPage();
    // Files not yet fetched stay unfetched; the lazy load on the Files tab reads them later
    // anyway.
    if (m_filesLoaded)
        loadFilesPage();
}

// Keeps the other general fields consistent with the chosen kind. A non-permanent kind forces
// ONLINE, MANUAL segment management and the database block size, and locks them all.
void TStorTSPropsForm::kindChosen()
{
    const QString chosen = kind();
    const bool permanent = chosen == QLatin1String("PERMANENT");
    // Neither a temporary nor an undo tablespace is created offline.
    if (!permanent)
        m_status->setCurrentIndex(0);
    m_status->setEnabled(permanent);
    // Choosing PERMANENT again resets segment management to AUTO, whatever was chosen before.
    m_segSM->setCurrentIndex(permanent ? 0 : 1);
    m_segSM->setEnabled(permanent);
    if (!permanent)
        m_blockSize->setCurrentIndex(m_blockSize->findData(dbBlockSizeText()));
    m_blockSize->setEnabled(permanent && version() >= Release9);
    EvaluateButtons();
}

// Rows in display order, leaving out those marked deleted; this is what counts as the tablespace's
// files for the buttons and for CreateScript.
QVector<int> TStorTSPropsForm::visibleRows() const
{
    QVector<int> rows;
    const ListForms::VSTModel &model = m_files->vstModel();
    for (int node : model.treeOrder()) {
        if (model.nodeData(node).State != ListForms::rsDeleted)
            rows << node;
    }
    return rows;
}

// Create mode needs a non-blank name and at least one file. In properties mode the buttons are
// only narrowed here, never switched on, and only when one of them is already on.
void TStorTSPropsForm::EvaluateButtons()
{
    const bool anyFile = !visibleRows().isEmpty();
    if (CreateMode()) {
        btnOK()->setEnabled(!m_name->text().trimmed().isEmpty() && anyFile);
        btnSQL()->setEnabled(btnOK()->isEnabled());
    } else if (btnApply()->isEnabled() || btnSQL()->isEnabled()) {
        // For example, with files not yet fetched the button stays on even though anyFile is
        // false; with files fetched and every row deleted it turns off.
        btnApply()->setEnabled(!(m_filesLoaded && !anyFile));
        btnSQL()->setEnabled(btnApply()->isEnabled());
    }
}

void TStorTSPropsForm::UpdateFileActions()
{
    const int selected = m_files->selectedCount();
    const int focused = m_files->focusedNode();
    const ListForms::VSTModel &model = m_files->vstModel();
    // The status comes from the focused row alone, so with several rows selected the online and
    // offline actions follow that one row.
    const QString status = focused < 0 ? QString() : text(model.nodeData(focused), StatusName);
    // Before 10.2 a data file cannot be dropped; a row added here may still be taken back.
    bool droppable = selected >= 1;
    // Before 10.2, for data files, every selected row must be one added in this dialog; selecting
    // one added row and one loaded row disables delete.
    if (version() < Release102 && keyword() == QLatin1String("DATAFILE")) {
        for (int node : m_files->selectedNodes())
            droppable = droppable && model.nodeData(node).State == ListForms::rsAdded;
    }
    m_actDelete->setEnabled(droppable);
    m_actEditFile->setEnabled(selected == 1);
    m_actAddFileAs->setEnabled(selected == 1);
    m_actOnline->setEnabled(selected >= 1 && status == QLatin1String("OFFLINE"));
    // Offline is offered whenever rows are selected and online is not, including when the focused
    // row is ONLINE or SYSTEM.
    m_actOffline->setEnabled(selected >= 1 && !m_actOnline->isEnabled());
}

// ---- scripts --------------------------------------------------------------------------------

QStringList TStorTSPropsForm::GenerateScript()
{
    // Create mode builds one CREATE statement; properties mode builds only the statements for what
    // differs from the loaded state.
    return CreateMode() ? CreateScript() : AlterScript();
}

QStringList TStorTSPropsForm::CreateScript()
{
    QStringList script;
    QString prefix;
    // Both prefixes can add up: BIGFILE with TEMPORARY gives "CREATE BIGFILE TEMPORARY TABLESPACE"
    // followed by the quoted name.
    if (m_fileType->currentIndex() == 1)
        prefix = QStringLiteral("BIGFILE ");
    // Index 0, PERMANENT, is written as no keyword at all.
    if (m_tsType->currentIndex() > 0)
        prefix += kind() + QLatin1Char(' ');
    script << QStringLiteral("CREATE ") + prefix + QStringLiteral("TABLESPACE ") +
                  Core::Sql::name(m_name->text().trimmed());
    // Only OFFLINE is written; ONLINE is left out.
    if (m_status->currentIndex() > 0)
        script << QStringLiteral("  ") + m_status->currentText();
    // Segment management and block size are written only for a permanent tablespace; kindChosen
    // locks them for other kinds anyway.
    if (version() >= Release9 && kind() == QLatin1String("PERMANENT")) {
        // Before 10.2 a server makes MANUAL what names no choice; AUTO is then written out.
        if (m_segSM->currentIndex() == 1)
            script << QStringLiteral("  SEGMENT SPACE MANAGEMENT MANUAL");
        else if (version() < Release102)
            script << QStringLiteral("  SEGMENT SPACE MANAGEMENT AUTO");
        const QString blockSize = m_blockSize->currentData().toString();
        // A block size equal to the database default is omitted, as is an empty choice.
        if (!blockSize.isEmpty() && blockSize != dbBlockSizeText())
            script << QStringLiteral("  BLOCKSIZE ") + blockSize + QLatin1Char('K');
    }
    QStringList files;
    QStringList aside;
    const ListForms::VSTModel &model = m_files->vstModel();
    // Only rows added in this dialog become file clauses; in create mode these are the only rows
    // the grid can hold.
    for (int node : visibleRows()) {
        const TVSTData &row = model.nodeData(node);
        if (row.State != ListForms::rsAdded)
            continue;
        // The same quoted name is used in the file clause and in any later OFFLINE statement.
        const QString name = FileLiteral(text(row, FileNameName));
        QString line = QStringLiteral("  ") + name + QStringLiteral(" SIZE ") +
                       SizeText(VSTGetDataValue(row, BytesName).toLongLong());
        if (VSTGetDataValue(row, ReuseName).toBool())
            line += QStringLiteral(" REUSE");
        if (text(row, AutoextensibleName) == QLatin1String("YES"))
            line += QStringLiteral(" AUTOEXTEND ON");
        // Each clause ends with a comma, and the last comma is chopped off below; two files give
        // "'A' SIZE …," and then "'B' SIZE …".
        files << line + QLatin1Char(',');
        // A file's offline state is not put into the CREATE statement; it is collected as separate
        // ALTER DATABASE statements, emitted after the "/" that ends the CREATE.
        if (text(row, StatusName) == QLatin1String("OFFLINE"))
            aside << QStringLiteral("ALTER DATABASE")
                  << QStringLiteral("  ") + keyword() + QLatin1Char(' ') + name +
                         QStringLiteral(" OFFLINE")
                  << QStringLiteral("/");
    }
    // With no files no file clause is written; EvaluateButtons keeps OK and SQL off in that case.
    if (!files.isEmpty()) {
        files.last().chop(1);
        script << QStringLiteral("  ") + keyword() << files << QStringLiteral("/") << aside;
    }
    return script;
}

// Statements come in a fixed order: tablespace contents, tablespace status, added files, changed
// files, then dropped files, each group in display order.
QStringList TStorTSPropsForm::AlterScript()
{
    QStringList script;
    // The name from load time is used, not the edit field, which stays read-only in properties
    // mode.
    const QString ts = Core::Sql::name(m_tsName);
    const QString alterTs = QStringLiteral("ALTER TABLESPACE ") + ts;
    const QString fileKeyword = keyword();
    const bool temp = fileKeyword == QLatin1String("TEMPFILE");
    // The ALTER TABLESPACE statements for contents and status end with ';', while the file
    // statements below end with a "/" line.
    if (kind() != m_remembered.Get(QStringLiteral("CONTENTS")).toString())
        script << alterTs + QLatin1Char(' ') + kind() + QLatin1Char(';');
    if (m_status->currentText() != m_remembered.Get(QStringLiteral("STATUS")).toString())
        script << alterTs + QLatin1Char(' ') + m_status->currentText() + QLatin1Char(';');
    const ListForms::VSTModel &model = m_files->vstModel();
    const QVector<int> order = model.treeOrder();
    // Writes a three-line ALTER DATABASE statement for one file, using the TEMPFILE or DATAFILE
    // keyword of the current kind.
    auto fileStatement = [&](const QString &name, const QString &clause) {
        script << QStringLiteral("ALTER DATABASE")
               << QStringLiteral("  ") + fileKeyword + QLatin1Char(' ') + FileLiteral(name) +
                      QLatin1Char(' ') + clause
               << QStringLiteral("/");
    };
    for (int node : order) {
        const TVSTData &row = model.nodeData(node);
        if (row.State != ListForms::rsAdded)
            continue;
        QString line = QStringLiteral("  ") + FileLiteral(text(row, FileNameName)) +
                       QStringLiteral(" SIZE ") +
                       SizeText(VSTGetDataValue(row, BytesName).toLongLong());
        if (VSTGetDataValue(row, ReuseName).toBool())
            line += QStringLiteral(" REUSE");
        if (text(row, AutoextensibleName) == QLatin1String("YES"))
            line += QStringLiteral(" AUTOEXTEND ON");
        // Each added file gets its own ADD statement, unlike CreateScript, which lists all files
        // in one clause.
        script << alterTs << QStringLiteral("  ADD ") + fileKeyword << line << QStringLiteral("/");
        // An added file marked offline is taken offline by a separate statement right after its
        // ADD.
        if (text(row, StatusName) == QLatin1String("OFFLINE"))
            fileStatement(text(row, FileNameName), QStringLiteral("OFFLINE"));
    }
    for (int node : order) {
        const TVSTData &row = model.nodeData(node);
        if (row.State != ListForms::rsChanged)
            continue;
        const QString name = text(row, FileNameName);
        const QString oldName = oldText(row, FileNameName);
        // File names on the server's file system differ in case as well.
        if (name != oldName) {
            // The rename comes before resize, autoextend and status, because those statements
            // already use the new name.
            script << (temp ? QStringLiteral("ALTER DATABASE") : alterTs)
                   << (temp ? QStringLiteral("  RENAME FILE ")
                            : QStringLiteral("  RENAME DATAFILE ")) +
                          FileLiteral(oldName)
                   << QStringLiteral("  TO ") + FileLiteral(name) << QStringLiteral("/");
        }
        const qint64 bytes = VSTGetDataValue(row, BytesName).toLongLong();
        // A resize is written only when the size differs from the loaded one.
        if (bytes != VSTGetOldValue(row, BytesName).toLongLong())
            fileStatement(name, QStringLiteral("RESIZE ") + SizeText(bytes));
        const QString autoextensible = text(row, AutoextensibleName);
        if (autoextensible != oldText(row, AutoextensibleName))
            fileStatement(name,
                          QStringLiteral("AUTOEXTEND ") + (autoextensible == QLatin1String("YES")
                                                               ? QStringLiteral("ON")
                                                               : QStringLiteral("OFF")));
        const QString status = text(row, StatusName);
        // The status text itself, ONLINE or OFFLINE, becomes the clause.
        if (status != oldText(row, StatusName))
            fileStatement(name, status);
    }
    for (int node : order) {
        const TVSTData &row = model.nodeData(node);
        if (row.State != ListForms::rsDeleted)
            continue;
        // The loaded name is used, because the server still knows the file under that name even if
        // the row was edited before it was deleted.
        const QString name = FileLiteral(oldText(row, FileNameName));
        // Before 10.2 the tablespace cannot drop its files; a temp file goes by itself.
        if (version() < Release102 && temp)
            script << QStringLiteral("ALTER DATABASE")
                   << QStringLiteral("  TEMPFILE ") + name +
                          QStringLiteral(" DROP INCLUDING DATAFILES")
                   << QStringLiteral("/");
        else
            script << alterTs << QStringLiteral("    DROP ") + fileKeyword + QLatin1Char(' ') + name
                   << QStringLiteral("/");
    }
    return script;
}

// ---- file rows ------------------------------------------------------------------------------

QStringList TStorTSPropsForm::rowNames() const
{
    // The grid's own columns plus REUSE; new rows get this shape so that they line up with loaded
    // rows.
    QStringList names;
    for (const ListForms::TVSTColumn &column : m_files->vstModel().columns())
        names << column.FieldName;
    if (!names.contains(ReuseName, Qt::CaseInsensitive))
        names << ReuseName;
    return names;
}

// Looks through every node, deleted ones included, with an exact, case-sensitive match; returns -1
// when no row has the name.
int TStorTSPropsForm::findRow(const QString &fileName) const
{
    const ListForms::VSTModel &model = m_files->vstModel();
    for (int node = 0; node < model.nodeCount(); ++node) {
        if (text(model.nodeData(node), FileNameName) == fileName)
            return node;
    }
    return -1;
}

// A name already present and not deleted is refused, with a message only for "add as"; a deleted
// row of that name is restored instead of adding a second row.
void TStorTSPropsForm::addFileRow(const QStringList &names, const QString &fileName, qint64 bytes,
                                  bool autoextend, bool offline, bool reuse, bool likeOther)
{
    ListForms::VSTModel &model = m_files->vstModel();
    int node = findRow(fileName);
    if (node >= 0) {
        TVSTData &row = model.nodeData(node);
        if (row.State != ListForms::rsDeleted) {
            if (likeOther)
                Core::ShowError(QStringLiteral("Такой файл уже существует"));
            return;
        }
        // The file dropped in this dialog is kept after all.
        row.Values = row.OldValues;
        // The row returns to its loaded values and state, so AlterScript writes nothing for it.
        model.setNodeState(node, ListForms::rsUnchanged);
    } else {
        TVSTData row;
        row.Names = names;
        row.Values.resize(names.size());
        // A new row has FILE_ID 0, and its old values equal its values; AlterScript handles added
        // rows by state, not by comparing them.
        VSTSetDataValue(row, FileIdName, 0);
        VSTSetDataValue(row, FileNameName, fileName);
        VSTSetDataValue(row, StatusName,
                        offline ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE"));
        VSTSetDataValue(row, BytesName, bytes);
        VSTSetDataValue(row, AutoextensibleName, yesNo(autoextend));
        VSTSetDataValue(row, ReuseName, reuse);
        row.OldValues = row.Values;
        row.State = ListForms::rsAdded;
        // The append is wrapped in an update, and the update end refreshes the row-count label.
        model.beginUpdate();
        node = model.appendNode(row);
        model.endUpdate();
    }
    // The grid is re-sorted so that the new or restored row lands in its sorted place before it is
    // focused.
    if (model.sortColumn() >= 0)
        model.sortBy(model.sortColumn(), model.sortOrder());
    m_files->focusNode(node);
    Changed();
    EvaluateButtons();
    UpdateFileActions();
}

void TStorTSPropsForm::actAddFileExecute()
{
    TFileSpecData data;
    data.Tablespace = m_name->text().trimmed();
    data.Kind = kind();
    // The default name joins the tablespace name and "01.DBF", for example USERS01.DBF; 5368709120
    // bytes is 5 GiB.
    data.FileName = data.Tablespace + QStringLiteral("01.DBF");
    data.Bytes = 5368709120LL;
    if (!TStorageFileForm::NewFile(data))
        return;
    addFileRow(rowNames(), data.FileName, data.Bytes, data.Autoextend, data.Offline, data.Reuse,
               false);
}

void TStorTSPropsForm::actAddFileAsExecute()
{
    const int focused = m_files->focusedNode();
    if (focused < 0 || m_files->selectedCount() != 1)
        return;
    // A copy of the focused row; its field names are reused for the new row.
    const TVSTData model = m_files->vstModel().nodeData(focused);
    TFileSpecData data;
    data.Tablespace = m_name->text().trimmed();
    data.Kind = kind();
    data.FileName = text(model, FileNameName);
    data.Bytes = VSTGetDataValue(model, BytesName).toLongLong();
    data.Autoextend = text(model, AutoextensibleName) == QLatin1String("YES");
    data.Offline = text(model, StatusName) == QLatin1String("OFFLINE");
    data.Reuse = VSTGetDataValue(model, ReuseName).toBool();
    if (!TStorageFileForm::NewFile(data))
        return;
    // likeOther is true here, so a name that already exists is reported.
    addFileRow(model.Names, data.FileName, data.Bytes, data.Autoextend, data.Offline, data.Reuse,
               true);
}

void TStorTSPropsForm::actEditFileExecute()
{
    const int node = m_files->focusedNode();
    if (node < 0 || m_files->selectedCount() != 1)
        return;
    ListForms::VSTModel &model = m_files->vstModel();
    TVSTData row = model.nodeData(node);
    const bool added = row.State == ListForms::rsAdded;
    // Added rows, and loaded rows that were not offline when loaded, get the full file dialog; a
    // loaded offline file can only be renamed.
    if (added || oldText(row, StatusName) != QLatin1String("OFFLINE")) {
        TFileSpecData data;
        data.Tablespace = m_name->text().trimmed();
        data.Kind = kind();
        data.FileName = text(row, FileNameName);
        const QString status = text(row, StatusName);
        data.Offline = status == QLatin1String("OFFLINE");
        data.Bytes = VSTGetDataValue(row, BytesName).toLongLong();
        data.Autoextend = text(row, AutoextensibleName) == QLatin1String("YES");
        // Reuse is offered only for rows added in this dialog.
        data.Reuse = added && VSTGetDataValue(row, ReuseName).toBool();
        const bool wasOffline = data.Offline;
        if (!TStorageFileForm::EditFile(data, row.State))
            return;
        // FILE_ID is reset to 0 on every full edit.
        VSTSetDataValue(row, FileIdName, 0);
        VSTSetDataValue(row, FileNameName, data.FileName);
        VSTSetDataValue(row, BytesName, data.Bytes);
        VSTSetDataValue(row, AutoextensibleName, yesNo(data.Autoextend));
        // SYSTEM and RECOVER stay as they are unless the offline box itself was changed.
        if (data.Offline != wasOffline)
            VSTSetDataValue(row, StatusName,
                            data.Offline ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE"));
        // Added rows stay added, so they are still written as ADD with the edited values; loaded
        // rows become changed.
        if (added)
            VSTSetDataValue(row, ReuseName, data.Reuse);
        else
            row.State = ListForms::rsChanged;
    } else {
        QString name = text(row, FileNameName);
        // The name is passed in and returned by reference; a cancelled dialog leaves the row
        // untouched.
        if (!TStorageFileForm::RenameFile(name))
            return;
        VSTSetDataValue(row, FileNameName, name);
        row.State = ListForms::rsChanged;
    }
    // The edited copy is written back, and nodeChanged makes the grid show it.
    model.nodeData(node) = row;
    model.nodeChanged(node);
    Changed();
    EvaluateButtons();
    UpdateFileActions();
}

void TStorTSPropsForm::actDeleteFileExecute()
{
    // The rule is checked again because this slot can run without the menu having been refreshed.
    UpdateFileActions();
    if (!m_actDelete->isEnabled())
        return;
    const QVector<int> selected = m_files->selectedNodes();
    ListForms::VSTModel &model = m_files->vstModel();
    // With one file the phrase uses the first selected row's name; with more it names the selected
    // files.
    const QString what = ObjectPhrase(int(selected.size()), QStringLiteral("файл"),
                                      text(model.nodeData(selected.first()), FileNameName),
                                      QStringLiteral("выбранные файлы"));
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what +
                       QLatin1Char('?')) != Core::TDialogForm::ResultYes)
        return;
    // Rows added here go at once, from the last so that the node numbers stay good.
    QVector<int> nodes = selected;
    // Descending order keeps the smaller node numbers valid while higher ones are removed.
    std::sort(nodes.begin(), nodes.end(), std::greater<int>());
    for (int node : std::as_const(nodes)) {
        // Added rows simply vanish; loaded rows are only marked deleted, so AlterScript drops them
        // and addFileRow can bring them back.
        if (model.nodeData(node).State == ListForms::rsAdded)
            model.removeNode(node);
        else
            model.setNodeState(node, ListForms::rsDeleted);
    }
    Changed();
    EvaluateButtons();
    UpdateFileActions();
}

void TStorTSPropsForm::setFilesStatus(const QString &status)
{
    // Works on all selected rows; nothing is asked when the selection is empty.
    const QVector<int> selected = m_files->selectedNodes();
    if (selected.isEmpty())
        return;
    ListForms::VSTModel &model = m_files->vstModel();
    const QString verb = status == QLatin1String("ONLINE") ? QStringLiteral("включить ")
                                                           : QStringLiteral("выключить ");
    const QString what = ObjectPhrase(int(selected.size()), QStringLiteral("файл"),
                                      text(model.nodeData(selected.first()), FileNameName),
                                      QStringLiteral("выбранные файлы"));
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите ") + verb + what +
                       QLatin1Char('?')) != Core::TDialogForm::ResultYes)
        return;
    for (int node : selected) {
        TVSTData &row = model.nodeData(node);
        // SYSTEM rows are skipped, so their status never changes this way.
        if (text(row, StatusName) == QLatin1String("SYSTEM"))
            continue;
        VSTSetDataValue(row, StatusName, status);
        // Added rows stay added, so their status goes out with the ADD rather than as a change.
        if (row.State != ListForms::rsAdded)
            row.State = ListForms::rsChanged;
        model.nodeChanged(node);
    }
    Changed();
    EvaluateButtons();
    UpdateFileActions();
    m_files->viewport()->update();
}

void TStorTSPropsForm::actOnlineFileExecute()
{
    setFilesStatus(QStringLiteral("ONLINE"));
}

void TStorTSPropsForm::actOfflineFileExecute()
{
    setFilesStatus(QStringLiteral("OFFLINE"));
}

void TStorTSPropsForm::actRefreshExecute()
{
    // The question is asked only when apply is on and some file row differs; answering no keeps
    // everything.
    if (btnApply()->isEnabled() && ListForms::VSTAnyRowChanged(m_files->vstModel()) &&
        Core::AskYesNo(QStringLiteral("Обнаружены неприменённые изменения в данных. При "
                                      "обновлении они будут потеряны. Продолжить?")) !=
            Core::TDialogForm::ResultYes)
        return;
    // Only the visible page is read again, with m_loading set so that the reset fields do not
    // count as edits.
    m_loading = true;
    if (m_pages->currentIndex() == pgFiles)
        loadFilesPage();
    else
        loadGeneralPage();
    m_loading = false;
}

// ---- openers --------------------------------------------------------------------------------

bool TStorTSPropsForm::CreateTablespace(QString &name)
{
    // The name is both input and output: on acceptance it receives the trimmed name from the
    // dialog, and the success message is shown.
    TStorTSPropsForm form(true, name);
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    name = form.m_name->text().trimmed();
    Core::ShowInfo(QStringLiteral("Табличное пространство ") + name +
                   QStringLiteral(" создано успешно"));
    return true;
}

bool TStorTSPropsForm::ShowProperties(const QString &name)
{
    TStorTSPropsForm form(false, name);
    // The result is Applied() however the dialog was closed, so the caller learns whether anything
    // was applied.
    Core::execModal(form);
    return form.Applied();
}

} // namespace Storage
