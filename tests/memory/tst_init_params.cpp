/*
 * Tests the building of parameter statements and the two parameter forms on a demo console.
 * statement() calls InitParamStatement directly with a filled TInitParamChange, with no dialog
 * involved. Most other tests open TInitParamPropsForm either from the list form's Properties
 * action (withParameter) or on its own. A ModalScript queues, before the dialog opens, the step
 * that edits and applies it, and it answers the confirmation box. Each test then checks the
 * console's statement log, the instance's values read through a separate session, and the
 * refreshed list.
 */
#include "MemoryFixtures.h"

#include "../demo/DemoTestInstance.h"

#include "memory/InitParamPropsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Memory::TInitParamPropsForm;
using Memory::TInitParamsForm;

namespace {

// Collects the visible texts in order, so a test can compare the whole list of offered scopes or
// commands.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

void chooseScope(TInitParamPropsForm &dialog, const QString &scope)
{
    // findText returns -1 for a scope that is not offered, which clears the selection instead of
    // failing.
    dialog.cmbScope()->setCurrentIndex(dialog.cmbScope()->findText(scope));
}

void typeValue(TInitParamPropsForm &dialog, const QString &value)
{
    // setText alone does not emit textEdited, so the signal is sent by hand to make the dialog
    // react as it would to typing.
    dialog.eValue()->setText(value);
    emit dialog.eValue()->textEdited(value);
}

// Opens the properties of the parameter from its list and hands the dialog to the step.
void withParameter(MemoryConsole &console, TInitParamsForm &form, const QString &name,
                   const std::function<int(TInitParamPropsForm &)> &step, ModalScript &script)
{
    // QVERIFY2 here returns only from this helper, so the calling test goes on after a failed
    // lookup.
    const int node = nodeWith(*form.VST(), QStringLiteral("NAME"), name);
    QVERIFY2(node >= 0, qPrintable(name));
    form.VST()->focusNode(node);
    // Updating the actions after the focus moves is what enables Properties for the focused row.
    form.UpdateActions();
    QVERIFY(form.actProperties()->isEnabled());
    // The step must be queued before the trigger, because the dialog runs modally and the script
    // answers it from inside exec.
    script.then([step](QDialog &dialog) {
        auto *props = qobject_cast<TInitParamPropsForm *>(&dialog);
        // A dialog of another type is rejected without running the step.
        return props ? step(*props) : int(QDialog::Rejected);
    });
    Q_UNUSED(console);
    form.actProperties()->trigger();
}

int applyNow(TInitParamPropsForm &dialog)
{
    // The OK handler asks the script's box question, runs the statement and closes the dialog only
    // if it succeeds, so result() tells whether it was applied.
    dialog.btnOKClick();
    return dialog.result();
}

// Opens the parameter's dialog on its own, edits it and applies; whether it was applied.
bool changeParameter(ModalScript &script, const QString &name,
                     const std::function<void(TInitParamPropsForm &)> &edit)
{
    // static_cast assumes that the next dialog the script sees is the properties form opened just
    // below.
    script.then([edit](QDialog &dialog) {
        auto &props = static_cast<TInitParamPropsForm &>(dialog);
        edit(props);
        return applyNow(props);
    });
    // The second argument is false in every call in this file; the return value is whether the
    // change was applied.
    return TInitParamPropsForm::Execute(name, false);
}

} // namespace

// The parameter lists and the parameter dialog: the statement for each type, scope and
// command, the scopes each server offers, and changes carried out on the instance.
class TestInitParams : public QObject
{
    Q_OBJECT

private slots:
    void statement_data();
    void statement();
    void listShowsTypes_data();
    void listShowsTypes();
    void dynamicInMemoryStaticInSpfile();
    void scopesOffered_data();
    void scopesOffered();
    void sessionCommandHasNoScope();
    void sessionChangeIsTheSessionsOwn();
    void deferredParameterRuns();
    void cancelledQuestionRunsNothing();
    void hiddenParameter();
};

// Each row gives a TInitParamChange's fields and the exact statement text expected from
// InitParamStatement.
void TestInitParams::statement_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("modifiable");
    QTest::addColumn<QString>("expected");

    const QString sys = QStringLiteral("ALTER SYSTEM");
    const QString ses = QStringLiteral("ALTER SESSION");
    auto row = [](const char *tag, const QString &command, const char *name, bool hidden,
                  const char *type, const char *value, const char *scope, const char *modifiable,
                  const char *expected) {
        QTest::newRow(tag) << command << QString::fromUtf8(name) << hidden
                           << QString::fromUtf8(type) << QString::fromUtf8(value)
                           << QString::fromUtf8(scope) << QString::fromUtf8(modifiable)
                           << QString::fromUtf8(expected);
    };
    // Names are upper-cased, integers go unquoted and a scope is added as SCOPE=.
    row("integer with scope", sys, "open_cursors", false, "Integer", "500", "BOTH", "IMMEDIATE",
        "ALTER SYSTEM SET OPEN_CURSORS=500 SCOPE=BOTH");
    // An empty scope adds no SCOPE clause.
    row("boolean bare, no scope", sys, "resource_limit", false, "Boolean", "TRUE", "",
        "IMMEDIATE", "ALTER SYSTEM SET RESOURCE_LIMIT=TRUE");
    // A big integer is trimmed but otherwise kept as typed, unit letter included.
    row("big integer as typed", sys, "sga_target", false, "Big integer", " 1344M ", "MEMORY",
        "IMMEDIATE", "ALTER SYSTEM SET SGA_TARGET=1344M SCOPE=MEMORY");
    // String values are quoted in single quotes.
    row("one text", sys, "cursor_sharing", false, "String", "FORCE", "", "IMMEDIATE",
        "ALTER SYSTEM SET CURSOR_SHARING='FORCE'");
    row("list of texts", sys, "control_files", false, "String", "c1,c2", "SPFILE", "FALSE",
        "ALTER SYSTEM SET CONTROL_FILES='c1','c2' SCOPE=SPFILE");
    // The list is split on commas, with each piece trimmed and empty pieces dropped: "a, b ,c,, "
    // gives 'a','b','c'.
    row("pieces trimmed, empty ones dropped", sys, "control_files", false, "String",
        "a, b ,c,, ", "SPFILE", "FALSE", "ALTER SYSTEM SET CONTROL_FILES='a','b','c' SCOPE=SPFILE");
    // Commas inside parentheses do not split, so the value stays one quoted string.
    row("commas inside parentheses", sys, "log_archive_dest_1", false, "String",
        "LOCATION=/u02/arch VALID_FOR=(ONLINE_LOGFILES,PRIMARY_ROLE)", "BOTH", "IMMEDIATE",
        "ALTER SYSTEM SET LOG_ARCHIVE_DEST_1='LOCATION=/u02/arch "
        "VALID_FOR=(ONLINE_LOGFILES,PRIMARY_ROLE)' SCOPE=BOTH");
    // Pieces already in single quotes are kept as they are, including the comma inside '/u02/c,2'.
    row("quoted pieces kept", sys, "control_files", false, "String", "'/u01/c1.ctl', '/u02/c,2'",
        "SPFILE", "FALSE", "ALTER SYSTEM SET CONTROL_FILES='/u01/c1.ctl','/u02/c,2' SCOPE=SPFILE");
    // A double-quoted value is passed through without further quoting.
    row("double-quoted piece kept", sys, "audit_trail", false, "String", "\"DB,EXTENDED\"",
        "SPFILE", "FALSE", "ALTER SYSTEM SET AUDIT_TRAIL=\"DB,EXTENDED\" SCOPE=SPFILE");
    // A single quote inside a text is doubled.
    row("quote inside a text doubled", sys, "db_domain", false, "String", "o'brien", "", "FALSE",
        "ALTER SYSTEM SET DB_DOMAIN='o''brien'");
    // Quotes that do not pair up are treated as text: each one is doubled and the whole value is
    // quoted.
    row("broken quotes quoted whole", sys, "db_domain", false, "String", "'a'b'", "", "FALSE",
        "ALTER SYSTEM SET DB_DOMAIN='''a''b'''");
    // An empty value still becomes an empty quoted string.
    row("empty text", sys, "undo_tablespace", false, "String", "", "MEMORY", "IMMEDIATE",
        "ALTER SYSTEM SET UNDO_TABLESPACE='' SCOPE=MEMORY");
    // A DEFERRED parameter gets DEFERRED after the value when the scope is MEMORY.
    row("deferred in memory", sys, "sort_area_size", false, "Integer", "131072", "MEMORY",
        "DEFERRED", "ALTER SYSTEM SET SORT_AREA_SIZE=131072 DEFERRED SCOPE=MEMORY");
    // DEFERRED is also added when no scope is chosen.
    row("deferred by default scope", sys, "sort_area_size", false, "Integer", "131072", "",
        "DEFERRED", "ALTER SYSTEM SET SORT_AREA_SIZE=131072 DEFERRED");
    // With SCOPE=SPFILE, DEFERRED is left out.
    row("deferred, file only", sys, "sort_area_size", false, "Integer", "131072", "SPFILE",
        "DEFERRED", "ALTER SYSTEM SET SORT_AREA_SIZE=131072 SCOPE=SPFILE");
    // ALTER SESSION drops both the scope and DEFERRED.
    row("session: no scope, no deferred", ses, "sort_area_size", false, "Integer", "131072", "",
        "DEFERRED", "ALTER SESSION SET SORT_AREA_SIZE=131072");
    // A hidden name is upper-cased and wrapped in double quotes.
    row("hidden name in double quotes", sys, "_optimizer_max_permutations", true, "Integer",
        "100", "MEMORY", "IMMEDIATE",
        "ALTER SYSTEM SET \"_OPTIMIZER_MAX_PERMUTATIONS\"=100 SCOPE=MEMORY");
}

void TestInitParams::statement()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(bool, hidden);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, scope);
    QFETCH(QString, modifiable);
    QFETCH(QString, expected);
    Memory::TInitParamChange change;
    change.command = command;
    change.name = name;
    change.hidden = hidden;
    change.typeText = type;
    change.value = value;
    change.scope = scope;
    change.sysModifiable = modifiable;
    QCOMPARE(Memory::InitParamStatement(change), expected);
}

void TestInitParams::listShowsTypes_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("formId");
    // The same command opens a form with a different FormId on each release.
    QTest::newRow("9.2") << "9.2.0.8.0" << 1060;
    QTest::newRow("19") << "19.0.0.0.0" << 1030;
}

void TestInitParams::listShowsTypes()
{
    QFETCH(QString, release);
    QFETCH(int, formId);
    MemoryConsole console(release);
    auto *form = console.run<TInitParamsForm>(QStringLiteral("actInitParams"));
    QVERIFY(form);
    QCOMPARE(form->FormId(), formId);
    QVERIFY(!form->IsHidden());
    const ListForms::VSTGrid &grid = *form->VST();
    const int type = columnOf(grid, QStringLiteral("TYPE"));
    // Looks a parameter up by its NAME cell and reads its TYPE cell, so each check names a
    // parameter of the expected type.
    auto typeOf = [&](const char *name) {
        return grid.vstModel().cellText(nodeWith(grid, QStringLiteral("NAME"),
                                                 QString::fromLatin1(name)),
                                        type);
    };
    QCOMPARE(typeOf("open_cursors"), QStringLiteral("Integer"));
    QCOMPARE(typeOf("resource_limit"), QStringLiteral("Boolean"));
    QCOMPARE(typeOf("cursor_sharing"), QStringLiteral("String"));
    QCOMPARE(typeOf("pga_aggregate_target"), QStringLiteral("Big integer"));
    // ParamTypeText is checked directly, without the grid, for one known code and one that yields
    // an empty text.
    QCOMPARE(Memory::ParamTypeText(4), QStringLiteral("Parameter file"));
    QCOMPARE(Memory::ParamTypeText(9), QString());
}

// A dynamic parameter changed in memory only and a static one in the parameter file only:
// the statements in the log, the instance's state and the refreshed list.
void TestInitParams::dynamicInMemoryStaticInSpfile()
{
    MemoryConsole console;
    ModalScript script;
    // Every confirmation box in this test is answered Yes, so both changes run.
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    auto *form = console.run<TInitParamsForm>(QStringLiteral("actInitParams"));
    QVERIFY(form);
    // Taken after the form has loaded, so only the statements of the two changes are counted.
    const int logged = console.logCount();

    withParameter(console, *form, QStringLiteral("open_cursors"), [](TInitParamPropsForm &d) {
        // QCOMPARE and QVERIFY end in a plain return, which cannot compile in a lambda that
        // returns int, so the checks sit in a void lambda called at once. A failed check ends only
        // that inner lambda, and the step still edits and applies.
        [&] {
            QCOMPARE(d.lName()->text(), QStringLiteral("OPEN_CURSORS"));
            QCOMPARE(d.lParameterType()->text(), QStringLiteral("Integer"));
            QCOMPARE(d.lIsSysModifiable()->text(), QStringLiteral("IMMEDIATE"));
            QCOMPARE(d.eValue()->text(), QStringLiteral("300"));
            // Before any edit, OK and SQL are both disabled.
            QVERIFY(!d.btnOK()->isEnabled());
            QVERIFY(!d.btnSQL()->isEnabled());
        }();
        typeValue(d, QStringLiteral("500"));
        chooseScope(d, QStringLiteral("MEMORY"));
        return applyNow(d);
    }, script);
    withParameter(console, *form, QStringLiteral("processes"), [](TInitParamPropsForm &d) {
        [&] {
            // processes is static, so only the no-scope entry and SPFILE are offered.
            QCOMPARE(itemsOf(*d.cmbScope()),
                     QStringList({QStringLiteral("Не определено"), QStringLiteral("SPFILE")}));
        }();
        typeValue(d, QStringLiteral("500"));
        chooseScope(d, QStringLiteral("SPFILE"));
        return applyNow(d);
    }, script);

    QCOMPARE(console.logSince(logged),
             QStringList({QStringLiteral("ALTER SYSTEM SET OPEN_CURSORS=500 SCOPE=MEMORY"),
                          QStringLiteral("ALTER SYSTEM SET PROCESSES=500 SCOPE=SPFILE")}));
    // One confirmation box was shown per change, and the first one names the parameter it changes.
    QCOMPARE(script.messages().size(), 2);
    QVERIFY(script.messages().first().contains(QStringLiteral("OPEN_CURSORS")));
    // console.value reads through its own session: the memory value is 500 while the parameter
    // file keeps 300.
    QCOMPARE(console.value(QStringLiteral("SELECT p.value || '|' || s.value FROM v$parameter p, "
                                          "v$spparameter s WHERE p.name = 'open_cursors' AND "
                                          "s.name = p.name")),
             QStringLiteral("500|300"));
    // The opposite for the static parameter: 300 in memory and 500 in the file.
    QCOMPARE(console.value(QStringLiteral("SELECT p.value || '|' || s.value FROM v$parameter p, "
                                          "v$spparameter s WHERE p.name = 'processes' AND "
                                          "s.name = p.name")),
             QStringLiteral("300|500"));
    // The list was refreshed after each change.
    const ListForms::VSTGrid &grid = *form->VST();
    const int node = nodeWith(grid, QStringLiteral("NAME"), QStringLiteral("open_cursors"));
    QCOMPARE(ListForms::VSTValueText(
                 ListForms::VSTGetNodeValue(grid.vstModel(), node, QStringLiteral("VALUE"))),
             QStringLiteral("500"));
    // Both queued dialog steps were used, so each Properties trigger opened a dialog.
    QCOMPARE(script.stepsLeft(), 0);
}

void TestInitParams::scopesOffered_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("spfile");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QStringList>("scopes");
    const QString none = QStringLiteral("Не определено");
    // With a parameter file, a dynamic parameter gets all four entries.
    QTest::newRow("dynamic, spfile") << "19.0.0.0.0" << true << "open_cursors"
                                     << QStringList{none, "SPFILE", "MEMORY", "BOTH"};
    // Without a parameter file, SPFILE and BOTH are left out.
    QTest::newRow("dynamic, no spfile")
        << "19.0.0.0.0" << false << "open_cursors" << QStringList{none, "MEMORY"};
    // A static parameter with no parameter file has nothing but the no-scope entry, which also
    // disables the box.
    QTest::newRow("static, no spfile")
        << "10.2.0.4.0" << false << "processes" << QStringList{none};
    QTest::newRow("9.2 keeps scopes") << "9.2.0.8.0" << true << "open_cursors"
                                      << QStringList{none, "SPFILE", "MEMORY", "BOTH"};
}

// The scopes a server keeps: the parameter file only when it runs on one, memory only for a
// parameter that changes without a restart.
void TestInitParams::scopesOffered()
{
    QFETCH(QString, release);
    QFETCH(bool, spfile);
    QFETCH(QString, parameter);
    QFETCH(QStringList, scopes);
    MemoryConsole console(release);
    // Set before the dialog is built, because the scopes are filled when the dialog is
    // constructed.
    console.dm().UsesSPFile = spfile;
    TInitParamPropsForm dialog(parameter, false);
    QCOMPARE(itemsOf(*dialog.cmbScope()), scopes);
    // The box is enabled only when there is something besides the no-scope entry.
    QCOMPARE(dialog.cmbScope()->isEnabled(), scopes.size() > 1);
    // Below release 9 there is no scope to choose.
    console.dm().ServerVersion = 801070000;
    // Built after the version change, so this dialog sees the older server.
    TInitParamPropsForm old(parameter, false);
    QCOMPARE(itemsOf(*old.cmbScope()), QStringList{QStringLiteral("Не определено")});
    QVERIFY(!old.cmbScope()->isEnabled());
}

void TestInitParams::sessionCommandHasNoScope()
{
    MemoryConsole console;
    // The dialog is built directly, with no modal script, because only its statement text is read.
    TInitParamPropsForm dialog(QStringLiteral("optimizer_index_cost_adj"), false);
    QCOMPARE(itemsOf(*dialog.cmbCommand()),
             QStringList({QStringLiteral("ALTER SYSTEM"), QStringLiteral("ALTER SESSION")}));
    typeValue(dialog, QStringLiteral("50"));
    chooseScope(dialog, QStringLiteral("BOTH"));
    QCOMPARE(dialog.Statement(),
             QStringLiteral("ALTER SYSTEM SET OPTIMIZER_INDEX_COST_ADJ=50 SCOPE=BOTH"));
    // setCurrentIndex does not emit activated, so the signal is sent by hand for the dialog to
    // switch commands.
    dialog.cmbCommand()->setCurrentIndex(1);
    emit dialog.cmbCommand()->activated(1);
    // Switching to ALTER SESSION disables the scope, and the BOTH chosen before drops out of the
    // statement.
    QVERIFY(!dialog.cmbScope()->isEnabled());
    QCOMPARE(dialog.Statement(), QStringLiteral("ALTER SESSION SET OPTIMIZER_INDEX_COST_ADJ=50"));
    // A parameter that sessions cannot change offers no ALTER SESSION.
    TInitParamPropsForm processes(QStringLiteral("processes"), false);
    QCOMPARE(itemsOf(*processes.cmbCommand()), QStringList{QStringLiteral("ALTER SYSTEM")});
}

// ALTER SESSION changes what this session sees in v$parameter, and nobody else's.
void TestInitParams::sessionChangeIsTheSessionsOwn()
{
    MemoryConsole console;
    ModalScript script;
    // The answer Yes lets the change run on the console's main session.
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int logged = console.logCount();
    QVERIFY(changeParameter(script, QStringLiteral("optimizer_index_cost_adj"),
                            [](TInitParamPropsForm &props) {
                                // ALTER SESSION is picked before the value is typed, while the
                                // edit runs inside the modal dialog.
                                props.cmbCommand()->setCurrentIndex(1);
                                emit props.cmbCommand()->activated(1);
                                typeValue(props, QStringLiteral("50"));
                            }));
    QCOMPARE(console.logSince(logged),
             QStringList{QStringLiteral("ALTER SESSION SET OPTIMIZER_INDEX_COST_ADJ=50")});
    const QString sql = QStringLiteral("SELECT value || '|' || ismodified FROM v$parameter "
                                       "WHERE name = 'optimizer_index_cost_adj'");
    // The console's main session, where the statement ran, sees 50 and MODIFIED.
    QCOMPARE(ListForms::VSTValueText(console.dm().ucMain()->query(sql).rows[0][0]),
             QStringLiteral("50|MODIFIED"));
    // A separate session still sees the default 100, unmodified.
    QCOMPARE(console.value(sql), QStringLiteral("100|FALSE"));
    // A value the parameter does not take is refused as ALTER SYSTEM refuses it.
    QCOMPARE(oraCodeOf([&] {
                 console.dm().ucMain()->execute(
                     QStringLiteral("ALTER SESSION SET optimizer_index_cost_adj = 0"));
             }),
             2097);
}

// The server takes a deferred parameter's change with the DEFERRED the dialog adds.
void TestInitParams::deferredParameterRuns()
{
    MemoryConsole console;
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int logged = console.logCount();
    // No scope is chosen, so the dialog adds DEFERRED and the server accepts it.
    QVERIFY(changeParameter(script, QStringLiteral("sort_area_size"), [](TInitParamPropsForm &p) {
        typeValue(p, QStringLiteral("131072"));
    }));
    QCOMPARE(console.logSince(logged),
             QStringList{QStringLiteral("ALTER SYSTEM SET SORT_AREA_SIZE=131072 DEFERRED")});
    // The new value shows through a separate session as well.
    QCOMPARE(console.value(QStringLiteral("SELECT value FROM v$parameter WHERE name = "
                                          "'sort_area_size'")),
             QStringLiteral("131072"));
}

// "Нет" to the question leaves the dialog open and runs nothing; a refused statement keeps it
// open too.
void TestInitParams::cancelledQuestionRunsNothing()
{
    MemoryConsole console;
    ModalScript script;
    // Answering No to the confirmation box must stop the statement before it runs.
    script.setBoxAnswer(Core::TDialogForm::ResultNo);
    const int logged = console.logCount();
    TInitParamPropsForm dialog(QStringLiteral("open_cursors"), false);
    typeValue(dialog, QStringLiteral("500"));
    // The dialog is not in exec here, so result() stays Rejected unless OK closes it with accept.
    dialog.btnOKClick();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(console.logSince(logged), QStringList());

    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    // 70000 is out of range, so the statement runs, the server refuses it and the dialog stays
    // open.
    typeValue(dialog, QStringLiteral("70000"));
    dialog.btnOKClick();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const QStringList log = console.logSince(logged);
    QCOMPARE(log.value(0), QStringLiteral("ALTER SYSTEM SET OPEN_CURSORS=70000"));
    // The log holds the statement first and then the server's error, which begins with ORA-02097.
    QVERIFY(log.value(1).startsWith(QStringLiteral("ORA-02097")));
    // The typed value stays in place after the refusal.
    QCOMPARE(dialog.eValue()->text(), QStringLiteral("70000"));
}

void TestInitParams::hiddenParameter()
{
    // Hidden parameters are read from SYS-only tables, so this console connects as SYS in SYSDBA
    // mode.
    MemoryConsole console(QStringLiteral("19.0.0.0.0"), true);
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    auto *form = console.run<TInitParamsForm>(QStringLiteral("actHiddenParams"));
    QVERIFY(form);
    QCOMPARE(form->FormId(), 1031);
    // actHiddenParams opens the same form class in its hidden mode, with its own FormId.
    QVERIFY(form->IsHidden());
    const int logged = console.logCount();
    withParameter(console, *form, QStringLiteral("_optimizer_max_permutations"),
                  [](TInitParamPropsForm &d) {
                      [&] {
                          QCOMPARE(d.lName()->text(),
                                   QStringLiteral("_OPTIMIZER_MAX_PERMUTATIONS"));
                          QCOMPARE(d.eValue()->text(), QStringLiteral("2000"));
                          QCOMPARE(d.lIsSesModifiable()->text(), QStringLiteral("TRUE"));
                      }();
                      typeValue(d, QStringLiteral("100"));
                      chooseScope(d, QStringLiteral("MEMORY"));
                      return applyNow(d);
                  },
                  script);
    QCOMPARE(console.logSince(logged),
             QStringList{QStringLiteral(
                 "ALTER SYSTEM SET \"_OPTIMIZER_MAX_PERMUTATIONS\"=100 SCOPE=MEMORY")});
    // Looked up again after the change, because the list is refreshed after each change.
    const int node =
        nodeWith(*form->VST(), QStringLiteral("NAME"), QStringLiteral("_optimizer_max_permutations"));
    QCOMPARE(ListForms::VSTValueText(ListForms::VSTGetNodeValue(
                 form->VST()->vstModel(), node, QStringLiteral("VALUE"))),
             QStringLiteral("100"));
    // ISMODIFIED turns to SYSTEM_MOD after the ALTER SYSTEM change.
    QCOMPARE(form->VST()->vstModel().cellText(node, columnOf(*form->VST(), "ISMODIFIED")),
             QStringLiteral("SYSTEM_MOD"));
}

QTEST_MAIN(TestInitParams)
#include "tst_init_params.moc"
