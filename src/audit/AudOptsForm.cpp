/*
 * Drives the list of audit options. FormVariant picks the kind of list from the form id, and each
 * action reads the focused or selected rows through nodeValue, builds AUDIT or NOAUDIT statements
 * with the AuditSql helpers, runs them with run and refreshes the list. Statements and privileges
 * are added and edited through TAudOptForm, objects through TAudObjOptsForm. When an object is
 * edited, the row's current entries are passed both as the old set and as the starting new set, so
 * only the differences become statements.
 */
#include "AudOptsForm.h"

#include "AudObjOptsForm.h"
#include "AudOptForm.h"
#include "AuditSql.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/Modal.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QComboBox>
#include <QMenu>

namespace Audit {

namespace {

// The statement options the add dialog offers, in this order.
const char *const statementOptions[] = {
    "ALL", "ALTER SYSTEM", "CLUSTER", "CONTEXT", "DATABASE LINK", "DIMENSION", "DIRECTORY",
    "INDEX", "MATERIALIZED VIEW", "NOT EXISTS", "PROCEDURE", "PROFILE", "PUBLIC DATABASE LINK",
    "PUBLIC SYNONYM", "ROLE", "ROLLBACK SEGMENT", "SEQUENCE", "SESSION", "SYNONYM",
    "SYSTEM AUDIT", "SYSTEM GRANT", "TABLE", "TABLESPACE", "TRIGGER", "TYPE", "USER", "VIEW",
    "ALTER SEQUENCE", "ALTER TABLE", "COMMENT TABLE", "DELETE TABLE", "EXECUTE PROCEDURE",
    "GRANT DIRECTORY", "GRANT PROCEDURE", "GRANT SEQUENCE", "GRANT TABLE", "GRANT TYPE",
    "INSERT TABLE", "LOCK TABLE", "SELECT SEQUENCE", "SELECT TABLE", "UPDATE TABLE"};

} // namespace

TAudOptsForm::TAudOptsForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actAdd(new QAction(QStringLiteral("Добавить опцию..."), this))
    , m_actEdit(new QAction(QStringLiteral("Редактировать"), this))
    , m_actDelete(new QAction(QStringLiteral("Удалить"), this))
{
    ActionUpdate2(m_actEdit);
    ActionUpdate1(m_actDelete);
    connect(m_actAdd, &QAction::triggered, this, &TAudOptsForm::actAddExecute);
    connect(m_actEdit, &QAction::triggered, this, &TAudOptsForm::actEditExecute);
    connect(m_actDelete, &QAction::triggered, this, &TAudOptsForm::actDeleteExecute);
    pmActions()->addSeparator();
    pmActions()->addAction(m_actAdd);
    pmActions()->addSeparator();
    pmActions()->addAction(m_actEdit);
    pmActions()->addSeparator();
    pmActions()->addAction(m_actDelete);
    pmActions()->addSeparator();
    pmGrid()->addAction(m_actEdit);
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_actDelete);
}

// ActivateTab returning true means a tab with this caption already exists and has been brought to
// the front, so no second list is made.
TAudOptsForm *TAudOptsForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TAudOptsForm;
    if (!form->Init(formId, caption, {}, formKey))
        return nullptr;
    if (formId == 1011)
        form->m_actAdd->setText(QStringLiteral("Добавить опции..."));
    // The privilege names are read for every form id but used only by the add dialog of the
    // privilege list. "ALL PRIVILEGES" is added only when the query ran and returned names, so a
    // failed or empty query leaves the list empty.
    if (Core::MainDM->SelectList(QStringLiteral("SELECT name FROM sys.system_privilege_map "
                                                "ORDER BY 1"),
                                 form->m_privileges) &&
        !form->m_privileges.isEmpty())
        form->m_privileges.prepend(QStringLiteral("ALL PRIVILEGES"));
    return form;
}

TAudOptsForm::Variant TAudOptsForm::FormVariant() const
{
    // Any form id other than 1009 and 1010, such as 1011 and 1012, is treated as an object list.
    switch (FormId()) {
    case 1009:
        return Statements;
    case 1010:
        return Privileges;
    default:
        return Objects;
    }
}

QString TAudOptsForm::nodeValue(int node, const QString &name) const
{
    // A negative node (nothing focused) gives an empty text without a lookup.
    return node < 0 ? QString()
                    : ListForms::VSTValueText(
                          ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
}

QString TAudOptsForm::focusedValue(const QString &name) const
{
    return nodeValue(VST()->focusedNode(), name);
}

bool TAudOptsForm::run(const QStringList &statements)
{
    bool any = false;
    for (const QString &sql : statements)
        any = Core::MainDM->ExecSQL(sql) || any;
    return any;
}

void TAudOptsForm::actAddExecute()
{
    if (FormVariant() == Objects) {
        QString owner, object, type;
        QStringList entries;
        if (!TAudObjOptsForm::Execute(owner, object, type, entries))
            return;
        // A new object has no options yet, so the old entries are empty and every chosen entry
        // becomes a statement.
        run(ObjectOptionStatements(ObjectTarget(owner, object, type), {}, entries));
        actRefreshExecute();
        return;
    }
    QStringList options;
    if (FormVariant() == Statements) {
        for (const char *option : statementOptions)
            options << QLatin1String(option);
    } else {
        options = m_privileges;
    }
    TAudOptForm dialog(FormVariant() == Statements ? TAudOptForm::Statement
                                                   : TAudOptForm::Privilege,
                       options);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return;
    run(dialog.Statements());
    actRefreshExecute();
}

void TAudOptsForm::actEditExecute()
{
    // With no focused row there is no option to read, so nothing opens.
    if (VST()->focusedNode() < 0)
        return;
    if (FormVariant() == Objects) {
        editObject();
        return;
    }
    const QString optionColumn = FormVariant() == Statements ? QStringLiteral("AUDIT_OPTION")
                                                             : QStringLiteral("PRIVILEGE");
    TAudOptForm dialog(FormVariant() == Statements ? TAudOptForm::Statement
                                                   : TAudOptForm::Privilege,
                       {});
    // The dialog gets no option list, because SetOption fixes the option to the focused row's
    // value.
    dialog.SetOption(focusedValue(optionColumn), focusedValue(QStringLiteral("USER_NAME")),
                     focusedValue(QStringLiteral("SUCCESS")),
                     focusedValue(QStringLiteral("FAILURE")));
    if (Core::execModal(dialog) != QDialog::Accepted)
        return;
    run(dialog.Statements());
    actRefreshExecute();
    // The refresh rebuilds the rows, so the edited option is found again by its text.
    focusOption(dialog.OptionText());
}

void TAudOptsForm::focusOption(const QString &option)
{
    // Looks in column 0 for the upper-cased option; when there is no match, focus stays where the
    // refresh left it.
    const int node = ListForms::VSTFindNodeByValue(VST()->vstModel(), 0, option.toUpper());
    if (node < 0)
        return;
    VST()->focusNode(node);
    VST()->setFocus();
}

void TAudOptsForm::editObject()
{
    // The FBK column is read only on forms other than 1012, so on form 1012 the entries hold one
    // option fewer than ObjectOptionColumns.
    const bool flashback = FormId() != 1012;
    QStringList entries;
    for (const OptionColumn &column : ObjectOptionColumns()) {
        if (!flashback && QLatin1String(column.column) == QLatin1String("FBK"))
            continue;
        entries << OptionEntry(OptionFromCode(QLatin1String(column.word),
                                              focusedValue(QLatin1String(column.column))));
    }
    QString owner = focusedValue(QStringLiteral("OWNER"));
    QString object = focusedValue(QStringLiteral("OBJECT_NAME"));
    QString type = focusedValue(QStringLiteral("OBJECT_TYPE"));
    // entries keeps the row's state and chosen takes the dialog's result, so
    // ObjectOptionStatements receives both the before and the after sets.
    QStringList chosen = entries;
    if (!TAudObjOptsForm::Execute(owner, object, type, chosen))
        return;
    run(ObjectOptionStatements(ObjectTarget(owner, object, type), entries, chosen));
    actRefreshExecute();
}

void TAudOptsForm::actDeleteExecute()
{
    const QVector<int> nodes = VST()->selectedNodes();
    if (nodes.isEmpty())
        return;
    const bool one = nodes.size() == 1;
    QString what;
    if (FormVariant() == Objects)
        what = one ? QStringLiteral("все опции аудита объекта")
                   : QStringLiteral("все опции аудита выбранных объектов");
    else
        what = one ? QStringLiteral("опцию") : QStringLiteral("выбранные опции");
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what) !=
        Core::TDialogForm::ResultYes)
        return;
    QStringList statements;
    // The statements for all selected rows are built first and run only after the single
    // confirmation. For objects, each object loses all of its options at once through NOAUDIT ALL
    // ON the object.
    for (int node : nodes) {
        switch (FormVariant()) {
        case Statements:
            statements << OptionRemoveStatement(nodeValue(node, QStringLiteral("AUDIT_OPTION")),
                                                nodeValue(node, QStringLiteral("USER_NAME")));
            break;
        case Privileges:
            statements << OptionRemoveStatement(nodeValue(node, QStringLiteral("PRIVILEGE")),
                                                nodeValue(node, QStringLiteral("USER_NAME")));
            break;
        case Objects:
            statements << QStringLiteral("NOAUDIT ALL ON ") +
                              ObjectTarget(nodeValue(node, QStringLiteral("OWNER")),
                                           nodeValue(node, QStringLiteral("OBJECT_NAME")),
                                           nodeValue(node, QStringLiteral("OBJECT_TYPE")));
            break;
        }
    }
    // The list is refreshed even when every statement failed.
    run(statements);
    actRefreshExecute();
}

void TAudOptsForm::VSTNodeDblClick(int)
{
    // A double click edits only while the edit action is enabled, so it follows the same rule as
    // the menus.
    if (m_actEdit->isEnabled())
        actEditExecute();
}

} // namespace Audit
