/*
 * Tests the undo segment list, the undo overview tree and the undo parameters dialog against a
 * demo instance. Most tests start from automatic undo; manualUndo or changeInstance rewrites the
 * instance first where a test needs another starting state. Dialogs are answered through
 * ModalScript callbacks, which read the dialog's controls, change some of them and either accept
 * or reject. While a callback runs, the dialog's Statements() shows the SQL it would send;
 * statementsSince and queries on v$parameter and v$spparameter then show what was actually sent
 * and where it took effect.
 */
#include "StorageFixtures.h"

#include "core/Formatters.h"
#include "storage/StorUndoSegForm.h"
#include "storage/UndoForm.h"
#include "storage/UndoInitParamsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using Storage::TStorUndoSegForm;
using Storage::TUndoForm;
using Storage::TUndoInitParamsForm;

namespace {

// The tree as "caption=value|extra|name" lines, children indented by two blanks.
QStringList treeLines(const QTreeWidget &tree)
{
    // Walks the tree depth first, so each child line directly follows its parent with two more
    // leading blanks per level.
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('=') +
                     item->text(1) + QLatin1Char('|') + item->text(2) + QLatin1Char('|') +
                     item->text(3);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

// Manual undo with two old-style rollback segments in SYSTEM, R1 offline and R2 online.
void manualUndo(StorageConsole &console)
{
    // Several statements separated by ';' are sent in one changeInstance call to reshape the demo
    // data before a form opens.
    console.changeInstance(QStringLiteral(
        "UPDATE \"demo_v$parameter\" SET value = 'MANUAL' WHERE name = 'undo_management';"
        "INSERT INTO demo_dba_rollback_segs (segment_name, owner, tablespace_name, segment_id, "
        "file_id, block_id, status) VALUES ('R1', 'PUBLIC', 'SYSTEM', 20, 1, 130000, 'OFFLINE'),"
        " ('R2', 'PUBLIC', 'SYSTEM', 21, 1, 131000, 'ONLINE');"));
}

} // namespace

// The undo segments list, the undo overview and the undo parameters dialog on a fresh demo
// instance.
class TestUndoForms : public QObject
{
    Q_OBJECT

private slots:
    void automaticUndoHasNoDrop();
    void dropSegmentsWithManualUndo();
    void overview();
    void overviewWithoutUndoTablespace();
    void parametersAsLoaded();
    void switchToManual();
    void noServerParameterFile();
    void noUndoTablespaceAndRetention();
    void retentionBeyondTheEdits();
};

void TestUndoForms::automaticUndoHasNoDrop()
{
    StorageConsole console;
    auto *form = console.run<TStorUndoSegForm>(QStringLiteral("actUndoSeg"));
    QVERIFY(form);
    // Under automatic undo the drop action is hidden, and the system-managed segments still appear
    // in the list.
    QVERIFY(!form->actDropSegment()->isVisible());
    QVERIFY(nodeWith(*form->VST(), QStringLiteral("SEG_NAME"), "_SYSSMU1_3724004606$") >= 0);
}

void TestUndoForms::dropSegmentsWithManualUndo()
{
    StorageConsole console;
    manualUndo(console);
    auto *form = console.run<TStorUndoSegForm>(QStringLiteral("actUndoSeg"));
    // Switching the instance to manual undo makes the drop action visible.
    QVERIFY(form->actDropSegment()->isVisible());
    selectRows(*form->VST(), QStringLiteral("SEG_NAME"), {"R1"});
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    int before = console.logCount();
    form->actDropSegment()->trigger();
    QCOMPARE(modal.messages(), QStringList{"Вы уверены, что хотите удалить сегмент отката "
                                           "<font color=red>R1</font> ?"});
    // The segment name is sent in double quotes.
    QCOMPARE(console.statementsSince(before), QStringList{"DROP ROLLBACK SEGMENT \"R1\""});
    QCOMPARE(nodeWith(*form->VST(), QStringLiteral("SEG_NAME"), "R1"), -1);
    // An online segment is refused and the next one is dropped all the same.
    console.changeInstance("INSERT INTO demo_dba_rollback_segs (segment_name, owner, "
                           "tablespace_name, segment_id, status) VALUES ('R3', 'PUBLIC', "
                           "'SYSTEM', 22, 'OFFLINE')");
    // R3 was inserted behind the form's back, so a refresh is needed before it can be selected.
    form->actRefreshExecute();
    selectRows(*form->VST(), QStringLiteral("SEG_NAME"), {"R2", "R3"});
    before = console.logCount();
    form->actDropSegment()->trigger();
    // messages() accumulates across both triggers: index 0 is the first question, 1 the plural
    // question and 2 the error raised for the online R2.
    QCOMPARE(modal.messages().at(1),
             QStringLiteral("Вы уверены, что хотите удалить выбранные сегменты отката?"));
    QVERIFY(modal.messages().at(2).contains(QStringLiteral("ORA-01545")));
    QCOMPARE(console.statementsSince(before),
             QStringList({"DROP ROLLBACK SEGMENT \"R2\"", "DROP ROLLBACK SEGMENT \"R3\""}));
    // Only R2 remains: R1 and R3 were offline and dropped, while R2 was refused.
    QCOMPARE(console.query("SELECT segment_name FROM dba_rollback_segs WHERE segment_name LIKE "
                           "'R%' ORDER BY 1"),
             QStringList{"R2"});
}

void TestUndoForms::overview()
{
    StorageConsole console;
    auto *form = console.run<TUndoForm>(QStringLiteral("actUndo"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Отмена"));
    const QStringList lines = treeLines(*form->vstUndo());
    // The first four lines are management, retention (900 seconds, formatted), the storage group
    // and its tablespace child. The third column holds the parameter name where the value comes
    // from one.
    QCOMPARE(lines.mid(0, 4),
             QStringList({"Управление=Автоматическое||UNDO_MANAGEMENT",
                          "Удержание=" + Core::FormatIntervalSec(900) + "||UNDO_RETENTION",
                          "Хранение=||", "  Табличное пространство=UNDOTBS1||UNDO_TABLESPACE"}));
    // 314572800 bytes is 300 * 1048576.
    QCOMPARE(lines.at(4), "  Размер=" + Core::FormatSize(314572800) + "||");
    QVERIFY(lines.at(5).startsWith(QStringLiteral("  Занято=")));
    QVERIFY(lines.at(5).endsWith(QStringLiteral("%|")));
    QCOMPARE(lines.at(6), QStringLiteral("Экстенты=||"));
    QStringList states;
    // For each extent child, keeps the trimmed caption before '=' and the last '|' field, pairing
    // each label with its extent status.
    for (const QString &line : lines.mid(7))
        states << line.section(QLatin1Char('='), 0, 0).trimmed() + QLatin1Char('/') +
                      line.section(QLatin1Char('|'), -1);
    QCOMPARE(states, QStringList({"Активные/ACTIVE", "Неистёкшие/UNEXPIRED", "Истёкшие/EXPIRED"}));
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
    // A second command activates the same tab.
    QVERIFY(!TUndoForm::Open());
}

void TestUndoForms::overviewWithoutUndoTablespace()
{
    StorageConsole console;
    console.changeInstance("UPDATE \"demo_v$parameter\" SET value = NULL WHERE name = "
                           "'undo_tablespace'");
    auto *form = console.run<TUndoForm>(QStringLiteral("actUndo"));
    // Without an undo tablespace the tree has only four lines in total.
    QCOMPARE(treeLines(*form->vstUndo()).size(), 4);
}

void TestUndoForms::parametersAsLoaded()
{
    StorageConsole console;
    QStringList state;
    ModalScript modal;
    modal.then([&](QDialog &dialog) {
        auto &form = static_cast<TUndoInitParamsForm &>(dialog);
        state << form.cmbUndoManagement()->currentText()
              << QString::number(form.cmbUndoManagement()->isEnabled())
              << form.cmbUndoTS()->currentText() << QString::number(form.cmbUndoTS()->count())
              << QString::number(form.seMin()->value())
              << QString::number(form.eRollbackSegments()->isEnabled())
              << QString::number(form.btnChange()->isEnabled());
        // Rejecting makes Change() return false, which the test asserts.
        return int(QDialog::Rejected);
    });
    QVERIFY(!TUndoInitParamsForm::Change());
    // Read as: management text, management enabled, tablespace text, two tablespace items, 15
    // minutes (900 s), rollback segments disabled under automatic undo, and change button disabled
    // while nothing differs from the loaded values.
    QCOMPARE(state, QStringList({"Автоматическое", "1", "UNDOTBS1", "2", "15", "0", "0"}));
}

void TestUndoForms::switchToManual()
{
    StorageConsole console;
    QStringList statements;
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    modal.then([&](QDialog &dialog) {
        auto &form = static_cast<TUndoInitParamsForm &>(dialog);
        // Index 1 is manual, which enables the rollback segments edit; " R1, R2 " is split on
        // commas, trimmed and quoted item by item.
        form.cmbUndoManagement()->setCurrentIndex(1);
        form.eRollbackSegments()->setText(QStringLiteral(" R1, R2 "));
        // Statements() is read before clicking Change and ends each line with ';'. The three
        // statements actually sent are only counted, not compared.
        statements = form.Statements();
        return clickIn(dialog, form.btnChange());
    });
    const int before = console.logCount();
    QVERIFY(TUndoInitParamsForm::Change());
    // Both the mode and the tablespace wait for the next start; each segment is an item.
    QCOMPARE(statements,
             QStringList({"ALTER SYSTEM SET undo_management=MANUAL SCOPE=SPFILE;",
                          "ALTER SYSTEM SET undo_tablespace='' SCOPE=SPFILE;",
                          "ALTER SYSTEM SET rollback_segments='R1','R2' SCOPE=SPFILE;"}));
    QCOMPARE(modal.messages(), QStringList{"Вы уверены, что хотите изменить параметры отмены?"});
    // One confirmation is asked before sending, and all three statements are sent.
    QCOMPARE(console.statementsSince(before).size(), 3);
    // The running instance keeps its undo; the parameter file has the new set.
    QCOMPARE(console.value("SELECT value FROM v$parameter WHERE name = 'undo_tablespace'"),
             QStringLiteral("UNDOTBS1"));
    QCOMPARE(console.query("SELECT name || '=' || nvl(value, '-') FROM v$spparameter WHERE name "
                           "IN ('undo_management', 'undo_tablespace', 'rollback_segments') ORDER "
                           "BY name, ordinal"),
             QStringList({"rollback_segments=R1", "rollback_segments=R2", "undo_management=MANUAL",
                          "undo_tablespace=-"}));
}

void TestUndoForms::noServerParameterFile()
{
    StorageConsole console;
    console.changeInstance("UPDATE \"demo_v$parameter\" SET value = NULL WHERE name = 'spfile'");
    // Reconnecting makes the connection reread the cleared spfile parameter, so UsesSPFile turns
    // false.
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QVERIFY(!console.dm().UsesSPFile);
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    bool managementEnabled = true;
    modal.then([&](QDialog &dialog) {
        auto &form = static_cast<TUndoInitParamsForm &>(dialog);
        managementEnabled = form.cmbUndoManagement()->isEnabled();
        // 30 minutes gives undo_retention=1800. Without a server parameter file there is no SCOPE
        // clause, so the change applies to the running instance, which the v$parameter check
        // confirms.
        form.seMin()->setValue(30);
        return clickIn(dialog, form.btnChange());
    });
    const int before = console.logCount();
    QVERIFY(TUndoInitParamsForm::Change());
    QVERIFY(!managementEnabled);
    QCOMPARE(console.statementsSince(before), QStringList{"ALTER SYSTEM SET undo_retention=1800"});
    QCOMPARE(console.value("SELECT value FROM v$parameter WHERE name = 'undo_retention'"),
             QStringLiteral("1800"));
}

void TestUndoForms::noUndoTablespaceAndRetention()
{
    StorageConsole console;
    ModalScript modal;
    QStringList statements;
    modal.then([&](QDialog &dialog) {
        auto &form = static_cast<TUndoInitParamsForm &>(dialog);
        // Index 0 of the tablespace combo means none, giving undo_tablespace=''.
        form.cmbUndoTS()->setCurrentIndex(0);
        form.seDay()->setValue(1);
        form.seHour()->setValue(1);
        form.seMin()->setValue(1);
        // One day, hour, minute and second: 86400 + 3600 + 60 + 1 = 90061 seconds. With the mode
        // unchanged, neither statement carries SCOPE=SPFILE.
        form.seSec()->setValue(1);
        statements = form.Statements();
        return int(QDialog::Rejected);
    });
    TUndoInitParamsForm::Change();
    QCOMPARE(statements, QStringList({"ALTER SYSTEM SET undo_tablespace='';",
                                      "ALTER SYSTEM SET undo_retention=90061;"}));
}

void TestUndoForms::retentionBeyondTheEdits()
{
    StorageConsole console;
    // 3000000 seconds exceeds what fits below one day in the hour, minute and second edits: 34 *
    // 86400 = 2937600, leaving 62400 = 17 * 3600 + 20 * 60.
    console.execute("ALTER SYSTEM SET undo_retention = 3000000");
    ModalScript modal;
    QString shown;
    QStringList statements;
    modal.then([&](QDialog &dialog) {
        auto &form = static_cast<TUndoInitParamsForm &>(dialog);
        shown = QStringLiteral("%1 %2 %3 %4")
                    .arg(form.seDay()->value())
                    .arg(form.seHour()->value())
                    .arg(form.seMin()->value())
                    .arg(form.seSec()->value());
        statements = form.Statements();
        return int(QDialog::Rejected);
    });
    TUndoInitParamsForm::Change();
    // 34 days 17:20:00 is kept whole, so nothing changes by itself.
    QCOMPARE(shown, QStringLiteral("34 17 20 0"));
    // No statement means the displayed split is read back as the same 3000000 seconds, so opening
    // the dialog does not count as a change.
    QVERIFY(statements.isEmpty());
}

QTEST_MAIN(TestUndoForms)
#include "tst_undo_forms.moc"
