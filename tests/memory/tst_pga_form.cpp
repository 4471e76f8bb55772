/*
 * Tests the PGA form and the PGA initialization parameters dialog against a MemoryConsole whose
 * server release is chosen per test. The form is opened through console.run with its action name,
 * and the statistic helper reads its statistics grid back as "caption|value|server name" text. The
 * dialog's TSizeEdit fields and combos are edited, Statements() lists the ALTER SYSTEM text they
 * imply, and btnApplyClick or btnOKClick sends it. Bracketing the call with console.logCount and
 * logSince isolates what a single click sent. ModalScript answers the confirmation box and any
 * scripted dialog, so it must be set up before the click that opens them.
 */
#include "MemoryFixtures.h"

#include "core/Formatters.h"
#include "memory/AdviceForm.h"
#include "memory/MemPGAForm.h"
#include "memory/PGAInitParamsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using Memory::TAdviceForm;
using Memory::TMemPGAForm;
using Memory::TPGAInitParamsForm;

namespace {

// Lets sizes be written as 512 * MB, so expected texts come from the same Core::FormatSize the
// form uses.
constexpr qint64 MB = 1024 * 1024;

// Renders a size field as the user reads it: the edit text, a space, then the unit combo's text,
// e.g. "512 Мбайт".
QString shown(Memory::TSizeEdit *size)
{
    return size->edit()->text() + QLatin1Char(' ') + size->unit()->currentText();
}

// The shown name, value and server name of the statistic with the server's name.
QString statistic(const ListForms::VSTGrid &grid, const QString &serverName)
{
    const ListForms::VSTModel &model = grid.vstModel();
    for (int node = 0; node < model.nodeCount(); ++node) {
        const QVector<QVariant> &values = model.nodeData(node).Values;
        // A node matches when its first or third stored value is the server name. QVector::value
        // returns a default QVariant past the end, so short rows simply fail to match instead of
        // going out of range.
        if (values.value(0).toString() == serverName || values.value(2).toString() == serverName)
            return model.cellText(node, 0) + "|" + model.cellText(node, 1) + "|" +
                   model.cellText(node, 2);
    }
    // A readable sentinel, so a missing statistic shows up as a clear QCOMPARE mismatch rather
    // than an empty string.
    return QStringLiteral("<none>");
}

} // namespace

// The PGA form's statistics and work areas, its parameters dialog and the PGA target advice.
class TestPgaForm : public QObject
{
    Q_OBJECT

private slots:
    void statistics();
    void parametersDialog();
    void targetAdviceApplied();
    void beforeRelease9();
};

void TestPgaForm::statistics()
{
    // Release 10.2, on which both tabs are expected to be shown; beforeRelease9 checks the
    // opposite case.
    MemoryConsole console(QStringLiteral("10.2.0.4.0"));
    auto *form = console.run<TMemPGAForm>(QStringLiteral("actPGA"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("PGA"));
    QCOMPARE(form->pcMain()->tabText(0), QStringLiteral("Статистика"));
    QCOMPARE(form->pcMain()->tabText(1), QStringLiteral("Загрузка рабочих областей"));
    // Only the prefix is compared, since the rest of the label holds the refresh time.
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
    const ListForms::VSTGrid &stats = *form->vstPgaStat();
    QCOMPARE(statistic(stats, QStringLiteral("aggregate PGA target parameter")),
             QStringLiteral("Параметр целевого размера PGA|") + Core::FormatSize(512 * MB) +
                 "|aggregate PGA target parameter");
    // The value is formatted by VSTValueText, and the form appends "%" itself.
    QCOMPARE(statistic(stats, QStringLiteral("cache hit percentage")),
             QStringLiteral("Процент попаданий в кэш|") + ListForms::VSTValueText(96.58) +
                 "%|cache hit percentage");
    // The process count is read from the same view the form queries, so the comparison does not
    // depend on a fixed number.
    const QString processes = console.value(
        QStringLiteral("SELECT value FROM v$pgastat WHERE name = 'process count'"));
    QCOMPARE(statistic(stats, QStringLiteral("process count")),
             QStringLiteral("Число процессов|") + processes + "|process count");
    QVERIFY(form->vstSqlWAH()->vstModel().nodeCount() > 0);
    // The work area grid shows HIGH_OPTIMAL_SIZE as a formatted size: the first row's 2048 bytes
    // go through Core::FormatSize.
    QCOMPARE(form->vstSqlWAH()->vstModel().cellText(0, columnOf(*form->vstSqlWAH(),
                                                                "HIGH_OPTIMAL_SIZE")),
             Core::FormatSize(2048));
}

// Loaded values in their units, statements for the edited ones with DEFERRED where the
// server needs it, and their effect on the instance.
void TestPgaForm::parametersDialog()
{
    MemoryConsole console;
    ModalScript script;
    // Answers Yes to the confirmation that Apply asks, so the statements are actually sent.
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    TPGAInitParamsForm dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры инициализации PGA"));
    QCOMPARE(shown(dialog.Size(TPGAInitParamsForm::pPgaAggregateTarget)),
             QStringLiteral("512 Мбайт"));
    QCOMPARE(shown(dialog.Size(TPGAInitParamsForm::pSortAreaSize)), QStringLiteral("64 Кбайт"));
    QCOMPARE(shown(dialog.Size(TPGAInitParamsForm::pBitmapMergeAreaSize)),
             QStringLiteral("1024 Кбайт"));
    QCOMPARE(shown(dialog.Size(TPGAInitParamsForm::pCreateBitmapAreaSize)),
             QStringLiteral("8 Мбайт"));
    QCOMPARE(dialog.cmbWorkareaSizePolicy()->currentText(), QStringLiteral("AUTO"));
    // Nothing has been edited yet, so there are no statements and Apply stays disabled.
    QCOMPARE(dialog.Statements(), QStringList());
    QVERIFY(!dialog.btnApply()->isEnabled());

    dialog.Size(TPGAInitParamsForm::pSortAreaSize)->edit()->setText(QStringLiteral("128"));
    // Index 1 of the policy combo is MANUAL, as the expected statement below shows.
    dialog.cmbWorkareaSizePolicy()->setCurrentIndex(1);
    dialog.cmbScope()->setCurrentIndex(dialog.cmbScope()->findText(QStringLiteral("MEMORY")));
    QVERIFY(dialog.btnApply()->isEnabled());
    // Policy comes before sort_area_size. sort_area_size carries DEFERRED before its scope, and
    // 128 in the Кбайт unit becomes "128K".
    const QStringList statements = {
        QStringLiteral("ALTER SYSTEM SET workarea_size_policy=MANUAL SCOPE=MEMORY"),
        QStringLiteral("ALTER SYSTEM SET sort_area_size=128K DEFERRED SCOPE=MEMORY")};
    QCOMPARE(dialog.Statements(), statements);
    // The log count is taken first, so logSince returns only what this Apply sends.
    const int logged = console.logCount();
    dialog.btnApplyClick();
    QCOMPARE(console.logSince(logged), statements);
    QCOMPARE(script.messages().value(0), QStringLiteral("Изменить параметры инициализации PGA?"));
    QCOMPARE(console.value(QStringLiteral("SELECT value FROM v$parameter WHERE name = "
                                          "'workarea_size_policy'")),
             QStringLiteral("MANUAL"));
    // Read back: the server's values, nothing left to send.
    QCOMPARE(shown(dialog.Size(TPGAInitParamsForm::pSortAreaSize)), QStringLiteral("128 Кбайт"));
    QCOMPARE(dialog.cmbWorkareaSizePolicy()->currentText(), QStringLiteral("MANUAL"));
    QCOMPARE(dialog.Statements(), QStringList());
    QVERIFY(!dialog.btnApply()->isEnabled());

    // A refused statement is shown and logged; the others still run.
    dialog.Size(TPGAInitParamsForm::pHashAreaSize)->edit()->setText(QStringLiteral("256"));
    // Pga_aggregate_target of 1M is refused by the server, which logs the ORA-02097 text right
    // after the statement; hash_area_size is still sent afterwards.
    dialog.Size(TPGAInitParamsForm::pPgaAggregateTarget)->edit()->setText(QStringLiteral("1"));
    // Scope index 0 adds no SCOPE clause, as the expected log lines show.
    dialog.cmbScope()->setCurrentIndex(0);
    const int before = console.logCount();
    dialog.btnOKClick();
    // OK still accepts the dialog even though one statement was refused.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QStringList log = console.logSince(before);
    QCOMPARE(log.value(0), QStringLiteral("ALTER SYSTEM SET pga_aggregate_target=1M"));
    QVERIFY(log.value(1).startsWith(QStringLiteral("ORA-02097")));
    QVERIFY(log.contains(QStringLiteral("ALTER SYSTEM SET hash_area_size=256K")));
}

// The PGA target advice recommends 1536M; taken and applied, the statistics follow.
void TestPgaForm::targetAdviceApplied()
{
    MemoryConsole console;
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    auto *form = console.run<TMemPGAForm>(QStringLiteral("actPGA"));
    QVERIFY(form);
    TPGAInitParamsForm dialog;
    QCOMPARE(dialog.btnAdvice()->toolTip(), QStringLiteral("Совет по установке размера PGA "));
    // Queues the handler for the next modal dialog, which is why it comes before the click that
    // opens the advice.
    script.then([](QDialog &d) {
        auto &advice = static_cast<TAdviceForm &>(d);
        // QCOMPARE expands to a plain return on failure, which cannot compile inside a lambda that
        // returns int. The checks are therefore wrapped in a void lambda that is called at once.
        [&] {
            QCOMPARE(advice.windowTitle(), QStringLiteral("Совет установки размера PGA"));
            QCOMPARE(advice.CurrentSize(), 512.0);
            QCOMPARE(advice.RecommendedSize(), 1536.0);
            QVERIFY(advice.btnOK()->isEnabled());
        }();
        // Accepting the advice copies its recommended size into the dialog's pga_aggregate_target
        // field.
        return int(QDialog::Accepted);
    });
    dialog.btnAdvice()->click();
    QCOMPARE(shown(dialog.Size(TPGAInitParamsForm::pPgaAggregateTarget)),
             QStringLiteral("1536 Мбайт"));
    const int logged = console.logCount();
    dialog.btnApplyClick();
    QCOMPARE(console.logSince(logged),
             QStringList{QStringLiteral("ALTER SYSTEM SET pga_aggregate_target=1536M")});
    // The form reads the statistics only when refreshed, so the new target appears only after this
    // trigger.
    form->actRefresh()->trigger();
    QCOMPARE(statistic(*form->vstPgaStat(), QStringLiteral("aggregate PGA target parameter"))
                 .section(QLatin1Char('|'), 1, 1),
             Core::FormatSize(1536 * MB));
}

// Below release 9 only the *_area_size statements can be made, never with a scope.
void TestPgaForm::beforeRelease9()
{
    MemoryConsole console(QStringLiteral("9.2.0.8.0"));
    // Overrides the version after the console is built, with a value below release 9 as the test's
    // comment states. The dialog and form created afterwards read this value.
    console.dm().ServerVersion = 801070000;
    TPGAInitParamsForm dialog;
    QVERIFY(!dialog.Size(TPGAInitParamsForm::pPgaAggregateTarget)->edit()->isEnabled());
    QVERIFY(!dialog.btnAdvice()->isEnabled());
    QVERIFY(!dialog.cmbWorkareaSizePolicy()->isEnabled());
    QVERIFY(!dialog.cmbScope()->isEnabled());
    // These widgets are disabled, but they are set anyway to show that such values produce no
    // statements.
    dialog.Size(TPGAInitParamsForm::pPgaAggregateTarget)->edit()->setText(QStringLiteral("64"));
    dialog.cmbWorkareaSizePolicy()->setCurrentIndex(1);
    dialog.cmbScope()->setCurrentIndex(1);
    dialog.Size(TPGAInitParamsForm::pCreateBitmapAreaSize)->edit()->setText(QStringLiteral("16"));
    // Only the *_area_size change is emitted, with no SCOPE clause.
    QCOMPARE(dialog.Statements(),
             QStringList{QStringLiteral("ALTER SYSTEM SET create_bitmap_area_size=16M")});

    auto *form = console.run<TMemPGAForm>(QStringLiteral("actPGA"));
    QVERIFY(form);
    // Both tabs and the refresh action are hidden, yet the update time label is still filled.
    QVERIFY(!form->pcMain()->isTabVisible(0));
    QVERIFY(!form->pcMain()->isTabVisible(1));
    QVERIFY(!form->actRefresh()->isVisible());
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
}

// Generates main for the test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestPgaForm)
#include "tst_pga_form.moc"
