/*
 * A list of tablespaces with actions that change them. Shrink and rename are shown only from
 * server versions 11 and 10. UpdateRules enables actions from a single selection and the focused
 * row's CONTENTS and STATUS. Online, offline, shrink and coalesce share ConfirmedAction, which
 * maps the action to a question and an ALTER TABLESPACE clause, asks, sends one statement and
 * refreshes; rename, create, properties and drop each go through their own dialog.
 * RegisterStorageForms ties the opener names of the main form to this list and three other storage
 * forms.
 */
#include "StorTSForm.h"

#include "StorDataFilesForm.h"
#include "StorTSPropsForm.h"
#include "StorUndoSegForm.h"
#include "TSDropForm.h"
#include "UndoForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/Modal.h"
#include "core/SqlQuote.h"
#include "listforms/InputValueForm.h"
#include "listforms/VSTGrid.h"

#include <QAction>
#include <QMenu>

namespace Storage {

namespace {

// Version thresholds compared as integers with MainDM->ServerVersion.
constexpr qint32 Release10 = 1000000000;
constexpr qint32 Release11 = 1100000000;

QAction *action(QObject *parent, const QString &caption, const QString &hint = QString())
{
    auto *a = new QAction(caption, parent);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

// The question text (UTF-8) put to the user and the clause appended to ALTER TABLESPACE name for
// one confirmed action.
struct Confirmed
{
    const char *question;
    const char *clause;
};

} // namespace

TStorTSForm::TStorTSForm(QWidget *parent)
    : TStorListForm(parent)
    , m_create(action(this, QStringLiteral("Создать табличное пространство..."),
                      QStringLiteral("Создать новое табличное пространство")))
    , m_drop(action(this, QStringLiteral("Удалить..."),
                    QStringLiteral("Удалить выбранное табличное пространство")))
    , m_properties(action(this, QStringLiteral("Свойства"),
                          QStringLiteral("Открыть окно свойств выбранного табличного "
                                         "пространства")))
    , m_online(action(this, QStringLiteral("Включить")))
    , m_offline(action(this, QStringLiteral("Выключить")))
    , m_shrink(action(this, QStringLiteral("Сжать")))
    , m_coalesce(action(this, QStringLiteral("Объединить свободные экстенты")))
    , m_rename(action(this, QStringLiteral("Переименовать...")))
{
    // The Delete key triggers drop while the focus is in this form or one of its children; the
    // action must also be added to the form for that shortcut to be active.
    m_drop->setShortcut(QKeySequence::Delete);
    m_drop->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_drop);
    // The server version is checked once, when the list is built.
    const bool shrinkShown = Core::MainDM->ServerVersion >= Release11;
    const bool renameShown = Core::MainDM->ServerVersion >= Release10;
    m_shrink->setVisible(shrinkShown);
    m_rename->setVisible(renameShown);

    connect(m_create, &QAction::triggered, this, &TStorTSForm::actCreateTablespaceExecute);
    connect(m_drop, &QAction::triggered, this, &TStorTSForm::actDropExecute);
    connect(m_properties, &QAction::triggered, this, &TStorTSForm::actPropertiesExecute);
    connect(m_rename, &QAction::triggered, this, &TStorTSForm::actRenameExecute);
    for (QAction *confirmed : {m_online, m_offline, m_shrink, m_coalesce})
        connect(confirmed, &QAction::triggered, this,
                [this, confirmed] { ConfirmedAction(confirmed); });

    QMenu *grid = pmGrid();
    grid->addAction(m_online);
    grid->addAction(m_offline);
    grid->addSeparator();
    grid->addAction(m_rename);
    grid->addAction(m_shrink);
    grid->addAction(m_coalesce);
    grid->addSeparator();
    grid->addAction(m_drop);
    grid->addSeparator();
    grid->addAction(m_properties);

    QMenu *actions = pmActions();
    QAction *first = actions->actions().value(0);
    const QList<QAction *> own = {m_create, nullptr,    m_online, m_offline, nullptr, m_rename,
                                  m_shrink, m_coalesce, nullptr,  m_drop,    nullptr};
    for (QAction *item : own) {
        if (item)
            actions->insertAction(first, item);
        else
            actions->insertSeparator(first);
    }
    ActionUpdate1(m_drop);
    // Cells of grid column 4 are coloured above 97: 97.5 is marked, exactly 97 is not.
    SetUsageColouring(*VST(), 4, [](double used) { return used > 97; });
}

TStorTSForm *TStorTSForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TStorTSForm;
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

void TStorTSForm::UpdateRules()
{
    const bool one = VST()->selectedCount() == 1;
    const QString contents = FocusedValue(QStringLiteral("CONTENTS"));
    const bool temporary = contents == QLatin1String("TEMPORARY");
    m_properties->setEnabled(one);
    m_rename->setEnabled(one);
    // Online is offered only for one non-temporary OFFLINE row; offline for every other single
    // non-temporary row, so exactly one of them is enabled then.
    m_online->setEnabled(one && !temporary &&
                         FocusedValue(QStringLiteral("STATUS")) == QLatin1String("OFFLINE"));
    m_offline->setEnabled(one && !temporary && !m_online->isEnabled());
    // Shrink is offered only for a temporary tablespace, coalesce only for a PERMANENT one, so an
    // UNDO tablespace gets neither.
    m_shrink->setEnabled(one && temporary);
    m_coalesce->setEnabled(one && contents == QLatin1String("PERMANENT"));
}

void TStorTSForm::ConfirmedAction(QAction *action)
{
    UpdateRules();
    if (!action->isEnabled())
        return;
    static const Confirmed online = {"включить табличное пространство", "ONLINE"};
    static const Confirmed offline = {"выключить табличное пространство", "OFFLINE"};
    static const Confirmed shrink = {"сжать табличное пространство", "SHRINK SPACE"};
    static const Confirmed coalesce = {"объединить свободные экстенты в табличном пространстве",
                                       "COALESCE"};
    // Any action other than the first three falls to coalesce.
    const Confirmed &what = action == m_online    ? online
                            : action == m_offline ? offline
                            : action == m_shrink  ? shrink
                                                  : coalesce;
    // Only the focused row is used; UpdateRules has just required exactly one selected row.
    const QString name = FocusedValue(QStringLiteral("TABLESPACE_NAME"));
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите ") +
                       QString::fromUtf8(what.question) + QLatin1Char(' ') + Core::RedName(name) +
                       QStringLiteral(" ?")) != Core::TDialogForm::ResultYes)
        return;
    // Shrinking a tablespace USERS sends "ALTER TABLESPACE " plus USERS as Core::Sql::name renders
    // it, plus " SHRINK SPACE".
    Core::MainDM->ExecSQL(QStringLiteral("ALTER TABLESPACE ") + Core::Sql::name(name) +
                          QLatin1Char(' ') + QLatin1String(what.clause));
    actRefreshExecute();
}

void TStorTSForm::actRenameExecute()
{
    UpdateRules();
    if (!m_rename->isEnabled())
        return;
    // Both names are upper-cased: a typed " new_ts " becomes NEW_TS, which is also the value then
    // looked for in column 0.
    const QString oldName = FocusedValue(QStringLiteral("TABLESPACE_NAME")).toUpper();
    QString typed = oldName;
    if (!ListForms::InputText(typed, QStringLiteral("Введите новое имя табл. пространства:")))
        return;
    const QString newName = typed.trimmed().toUpper();
    Core::MainDM->ExecSQL(QStringLiteral("ALTER TABLESPACE ") + Core::Sql::name(oldName) +
                          QStringLiteral(" RENAME TO ") + Core::Sql::name(newName));
    RefreshAndLocate(0, [&](const QString &name) { return name == newName; });
}

void TStorTSForm::actCreateTablespaceExecute()
{
    QString name = QStringLiteral("TBS");
    // CreateTablespace writes back the name used; it is upper-cased before being matched against
    // column 0.
    if (!TStorTSPropsForm::CreateTablespace(name))
        return;
    const QString created = name.toUpper();
    RefreshAndLocate(0, [&](const QString &shown) { return shown == created; });
}

void TStorTSForm::actPropertiesExecute()
{
    UpdateRules();
    if (!m_properties->isEnabled())
        return;
    if (TStorTSPropsForm::ShowProperties(FocusedValue(QStringLiteral("TABLESPACE_NAME"))))
        actRefreshExecute();
}

void TStorTSForm::VSTNodeDblClick(int)
{
    actPropertiesExecute();
}

void TStorTSForm::actDropExecute()
{
    // Drop covers every selected row; the dialog gets all names and the server version and builds
    // one statement per name.
    const QVector<QStringList> rows = SelectedValues({QStringLiteral("TABLESPACE_NAME")});
    if (rows.isEmpty())
        return;
    QStringList names;
    for (const QStringList &row : rows)
        names << row.first();
    TTSDropForm dialog(Core::MainDM->ServerVersion, names, this);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return;
    // Each name is dropped with its own statement, in selection order, then the list is refreshed
    // once.
    for (const QString &name : std::as_const(names))
        Core::MainDM->ExecSQL(dialog.DropStatement(name));
    actRefreshExecute();
}

void RegisterStorageForms(Core::TMainForm &mainForm)
{
    // Each opener is keyed by an action name of the main form; the returned form pointer is not
    // used, and the undo opener ignores the request.
    mainForm.SetOpener(QStringLiteral("actTablespaces"), [](const Core::FormRequest &request) {
        TStorTSForm::Open(request.FormId, request.TabCaption, request.FormKey);
    });
    mainForm.SetOpener(QStringLiteral("actDatafiles"), [](const Core::FormRequest &request) {
        TStorDataFilesForm::Open(request.FormId, request.TabCaption, request.FormKey);
    });
    mainForm.SetOpener(QStringLiteral("actUndoSeg"), [](const Core::FormRequest &request) {
        TStorUndoSegForm::Open(request.FormId, request.TabCaption, request.FormKey);
    });
    mainForm.SetOpener(QStringLiteral("actUndo"),
                       [](const Core::FormRequest &) { TUndoForm::Open(); });
}

} // namespace Storage
