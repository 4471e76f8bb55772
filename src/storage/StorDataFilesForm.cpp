/*
 * A list of data files and temp files with actions that change them. The constructor builds the
 * actions, wires them to their handlers and places them in the grid's context menu and ahead of
 * the inherited entries of the actions menu. UpdateRules enables each action from the selection
 * count, the focused row's STATUS and CONTENTS, and the server version. ConfirmedAction re-runs
 * those rules, asks one question and sends one statement per selected row, built by statementFor.
 * Adding a file goes through one of two dialogs and then locate, which refreshes the list and
 * focuses the new row.
 */
#include "StorDataFilesForm.h"

#include "StorFilePropsForm.h"
#include "StorageFileForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/SqlQuote.h"
#include "listforms/VSTGrid.h"

#include <QAction>
#include <QMenu>

namespace Storage {

namespace {

// Server versions are compared as plain integers with MainDM->ServerVersion; below this value
// UpdateRules and statementFor switch drop to the temp-file-only path.
constexpr qint32 Release102 = 1002000000;

// The action is parented to the form, so Qt deletes it with the form; an empty hint leaves the
// tooltip unset.
QAction *action(QObject *parent, const QString &caption, const QString &hint = QString())
{
    auto *a = new QAction(caption, parent);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

// The columns SelectedValues reads for each selected row; isTemp and statementFor index them by
// position: 0 is the file name, 1 the tablespace, 2 the contents.
const QStringList rowFields = {QStringLiteral("FILE_NAME"), QStringLiteral("TABLESPACE_NAME"),
                               QStringLiteral("CONTENTS")};

// A row without a third column yields an empty string and counts as not temporary.
bool isTemp(const QStringList &row)
{
    return row.value(2) == QLatin1String("TEMPORARY");
}

} // namespace

TStorDataFilesForm::TStorDataFilesForm(QWidget *parent)
    : TStorListForm(parent)
    , m_addFile(action(this, QStringLiteral("Добавить новый файл..."),
                       QStringLiteral("Добавить новый файл в табличное пространтво")))
    , m_addFileAs(action(this, QStringLiteral("Добавить новый файл как..."),
                         QStringLiteral("Добавить файл на основании параметров выбранного файла")))
    , m_online(action(this, QStringLiteral("Включить"),
                      QStringLiteral("Перевести файл в оперативный режим")))
    , m_offline(action(this, QStringLiteral("Выключить"),
                       QStringLiteral("Перевести файл в автономный режим")))
    , m_offlineForDrop(action(this, QStringLiteral("Выключить для удаления")))
    , m_recover(action(this, QStringLiteral("Восстановить"),
                       QStringLiteral("Восстановить файл данных (RECOVER)")))
    , m_dropFile(action(this, QStringLiteral("Удалить"), QStringLiteral("Удалить выбранный файл")))
    , m_properties(action(this, QStringLiteral("Свойства"),
                          QStringLiteral("Открыть окно свойств выбранного файла")))
{
    connect(m_addFile, &QAction::triggered, this, &TStorDataFilesForm::actAddFileExecute);
    connect(m_addFileAs, &QAction::triggered, this, &TStorDataFilesForm::actAddNewFileAsExecute);
    connect(m_properties, &QAction::triggered, this, &TStorDataFilesForm::actPropertiesExecute);
    // The five actions that change existing files share ConfirmedAction; each lambda captures its
    // own action so the handler knows which one fired.
    for (QAction *confirmed : {m_online, m_offline, m_offlineForDrop, m_recover, m_dropFile})
        connect(confirmed, &QAction::triggered, this,
                [this, confirmed] { ConfirmedAction(confirmed); });

    QMenu *grid = pmGrid();
    grid->addAction(m_addFileAs);
    grid->addSeparator();
    grid->addAction(m_online);
    grid->addAction(m_offline);
    grid->addAction(m_offlineForDrop);
    grid->addSeparator();
    grid->addAction(m_recover);
    grid->addSeparator();
    grid->addAction(m_dropFile);
    grid->addSeparator();
    grid->addAction(m_properties);

    QMenu *actions = pmActions();
    // Every own entry is inserted before this same inherited first entry, so they keep the order
    // of the list below and precede the inherited ones; if the menu is empty, first is nullptr and
    // Qt appends instead. A nullptr in the list stands for a separator.
    QAction *first = actions->actions().value(0);
    const QList<QAction *> own = {m_addFile, m_addFileAs,      nullptr, m_online,
                                  m_offline, m_offlineForDrop, nullptr, m_recover,
                                  nullptr,   m_dropFile,       nullptr};
    for (QAction *item : own) {
        if (item)
            actions->insertAction(first, item);
        else
            actions->insertSeparator(first);
    }
    // Cells of grid column 5 are coloured when the value lies from 97 to 100 inclusive: 98 is
    // marked, 96.9 and 100.5 are not.
    SetUsageColouring(*VST(), 5, [](double used) { return used >= 97 && used <= 100; });
}

TStorDataFilesForm *TStorDataFilesForm::Open(int formId, const QString &caption,
                                             const QString &formKey)
{
    // An existing tab with this caption is brought forward instead of opening a second list, and
    // the caller gets nullptr.
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TStorDataFilesForm;
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

void TStorDataFilesForm::UpdateRules()
{
    // focusedNode is negative when no row has the focus.
    const int selected = VST()->selectedCount();
    const bool focused = VST()->focusedNode() >= 0;
    const QString status = FocusedValue(QStringLiteral("STATUS"));
    m_addFileAs->setEnabled(selected == 1);
    m_properties->setEnabled(selected == 1);
    // With several rows, online is offered whatever their status; with one row only when it is not
    // ONLINE.
    m_online->setEnabled(selected > 1 || (selected == 1 && status != QLatin1String("ONLINE")));
    // Reads m_online's state set just above, so the order matters: one focused OFFLINE row enables
    // online and disables offline, one focused ONLINE row the other way round.
    m_offline->setEnabled(selected > 1 || (selected == 1 && focused && !m_online->isEnabled()));
    // Only the focused row's contents are checked here, not every selected row; statementFor drops
    // FOR DROP per row for temp files.
    m_offlineForDrop->setEnabled(m_offline->isEnabled() &&
                                 FocusedValue(QStringLiteral("CONTENTS")) !=
                                     QLatin1String("TEMPORARY"));
    // The RECOVER status is taken from the focused row only, even when several rows are selected.
    m_recover->setEnabled(selected >= 1 && status == QLatin1String("RECOVER"));
    // Before 10.2 a tablespace cannot drop a data file; temp files go on their own.
    bool droppable = selected >= 1;
    // Before 10.2 drop stays enabled only when every selected row is a temp file; a single
    // permanent data file in the selection disables it.
    if (Core::MainDM->ServerVersion < Release102) {
        for (const QStringList &row : SelectedValues(rowFields))
            droppable = droppable && isTemp(row);
    }
    m_dropFile->setEnabled(droppable);
}

QString TStorDataFilesForm::statementFor(QAction *action, const QStringList &row) const
{
    const QString file = FileLiteral(row.value(0));
    const QString keyword = FileKeyword(row.value(2));
    if (action == m_dropFile) {
        // The pre-10.2 form drops a temp file through ALTER DATABASE; UpdateRules admits only temp
        // rows on that path.
        if (Core::MainDM->ServerVersion < Release102)
            return QStringLiteral("ALTER DATABASE TEMPFILE ") + file +
                   QStringLiteral(" DROP INCLUDING DATAFILES");
        // From 10.2 the owning tablespace (column 1) drops the file, with the keyword FileKeyword
        // derives from the row's contents.
        return QStringLiteral("ALTER TABLESPACE ") + Core::Sql::name(row.value(1)) +
               QStringLiteral(" DROP ") + keyword + QLatin1Char(' ') + file;
    }
    if (action == m_recover)
        return QStringLiteral("ALTER DATABASE RECOVER DATAFILE ") + file;
    // Online, offline and offline for drop share this prefix; only the ending differs.
    QString sql = QStringLiteral("ALTER DATABASE ") + keyword + QLatin1Char(' ') + file;
    if (action == m_online)
        return sql + QStringLiteral(" ONLINE");
    sql += QStringLiteral(" OFFLINE");
    // For a temp row, offline for drop yields a plain OFFLINE, so a mixed selection still gets one
    // valid statement per row.
    if (action == m_offlineForDrop && !isTemp(row))
        sql += QStringLiteral(" FOR DROP");
    return sql;
}

void TStorDataFilesForm::ConfirmedAction(QAction *action)
{
    // The states are recomputed first so an action is checked against the current selection, not
    // the one its state was last set from.
    UpdateRules();
    if (!action->isEnabled())
        return;
    const QVector<QStringList> rows = SelectedValues(rowFields);
    // Offline and offline for drop both fall to the last verb.
    const QString verb = action == m_dropFile  ? QStringLiteral("удалить")
                         : action == m_online  ? QStringLiteral("включить")
                         : action == m_recover ? QStringLiteral("восстановить")
                                               : QStringLiteral("выключить");
    // The count and the first file name go to ObjectPhrase; value() returns empty strings instead
    // of failing when there are no rows.
    const QString what = ObjectPhrase(int(rows.size()), QStringLiteral("файл"),
                                      rows.value(0).value(0), QStringLiteral("выбранные файлы"));
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите ") + verb + QLatin1Char(' ') + what +
                       QLatin1Char('?')) != Core::TDialogForm::ResultYes)
        return;
    // Each row is sent as its own statement, in selection order, and the list is refreshed once
    // after all of them.
    for (const QStringList &row : rows)
        Core::MainDM->ExecSQL(statementFor(action, row));
    actRefreshExecute();
}

// The server makes a name without a folder absolute, and file names keep their case: the
// new file's row is the one whose name is the given one or ends in it after a "/".
void TStorDataFilesForm::locate(const QString &fileName)
{
    // The matcher sees each shown value of grid column 1; a given name "USERS02.DBF" matches a
    // shown "/data/USERS02.DBF" but not "/data/XUSERS02.DBF", because of the required "/".
    RefreshAndLocate(1, [&](const QString &shown) {
        return shown == fileName || shown.endsWith(QLatin1Char('/') + fileName);
    });
}

void TStorDataFilesForm::actAddFileExecute()
{
    // Default name offered in the dialog; NewFile writes back the trimmed name it used, which
    // locate then looks for.
    QString name = QStringLiteral("TBS01.DBF");
    if (!TStorFilePropsForm::NewFile(name))
        return;
    locate(name);
}

void TStorDataFilesForm::actAddNewFileAsExecute()
{
    if (VST()->selectedCount() != 1)
        return;
    // The new file is modelled on the focused row: its name, total size, autoextension and offline
    // state prefill the dialog; a cancelled dialog returns false.
    TFileSpecData data;
    data.FileName = FocusedValue(QStringLiteral("FILE_NAME"));
    data.Bytes = FocusedValue(QStringLiteral("TOTAL_SIZE")).toLongLong();
    data.Autoextend = FocusedValue(QStringLiteral("AUTOEXTENSIBLE")) == QLatin1String("YES");
    data.Offline = FocusedValue(QStringLiteral("STATUS")) == QLatin1String("OFFLINE");
    if (!TStorageFileForm::NewFile(data))
        return;
    int failures = 0;
    // The dialog's result feeds AddFileScript; the failure count is filled by ExecScript and
    // locate runs afterwards in any case.
    Core::MainDM->ExecScript(AddFileScript(data.Tablespace, data.Kind, data.FileName,
                                           SizeText(data.Bytes), data.Reuse, data.Autoextend,
                                           data.Offline),
                             failures, false);
    locate(data.FileName);
}

void TStorDataFilesForm::actPropertiesExecute()
{
    if (VST()->selectedCount() != 1)
        return;
    // Properties reports whether a script was run, so the list is refreshed only then.
    if (TStorFilePropsForm::Properties(FocusedValue(QStringLiteral("FILE_ID")).toLongLong(),
                                       FocusedValue(QStringLiteral("FILE_NAME")),
                                       FocusedValue(QStringLiteral("CONTENTS"))))
        actRefreshExecute();
}

void TStorDataFilesForm::VSTNodeDblClick(int)
{
    // actPropertiesExecute itself checks that exactly one row is selected, so the node argument is
    // not needed.
    actPropertiesExecute();
}

} // namespace Storage
