/*
 * Tests the SGA side of the memory console: the FillSgaStat tree builder, TSizeEdit's unit choice,
 * the AdviceSizes recommendation, the SGA form, the SGA parameters dialog and the advice dialog.
 * The pure helpers are fed hand-built rows and points, while the form and dialog run against a
 * MemoryConsole of a chosen release. ModalScript answers modal dialogs in the order handlers are
 * queued, and takeAdvice must therefore be queued before the click that opens the advice.
 * console.logCount and logSince bracket each click to show exactly which ALTER SYSTEM statements
 * were sent.
 */
#include "MemoryFixtures.h"

#include "core/Formatters.h"
#include "memory/AdviceForm.h"
#include "memory/MemSGAForm.h"
#include "memory/SGAInitParamsForm.h"

#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using Memory::TAdviceForm;
using Memory::TAdviceKind;
using Memory::TMemSGAForm;
using Memory::TSGAInitParamsForm;

namespace {

constexpr qint64 MB = 1024 * 1024;

// An item's four texts joined with "|".
QString texts(const QTreeWidgetItem *item)
{
    QStringList cells;
    for (int column = 0; column < 4; ++column)
        cells << item->text(column);
    return cells.join(QLatin1Char('|'));
}

// Returns the first direct child whose caption matches, or nullptr. Callers either check it with
// QVERIFY or expect it to exist.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &caption)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    }
    return nullptr;
}

QString sized(qint64 bytes)
{
    return Core::FormatSize(bytes);
}

QString shown(Memory::TSizeEdit *size)
{
    return size->edit()->text() + QLatin1Char(' ') + size->unit()->currentText();
}

// Answers the advice dialog with "Изменить", after handing it to the check.
void takeAdvice(ModalScript &script, const std::function<void(TAdviceForm &)> &check)
{
    // qobject_cast yields null when the next modal dialog is not an advice form; rejecting it then
    // keeps the flow from taking an advice that was never checked.
    script.then([check](QDialog &dialog) {
        auto *advice = qobject_cast<TAdviceForm *>(&dialog);
        if (!advice)
            return int(QDialog::Rejected);
        // The check is a void function, so a failing QCOMPARE in it returns only from the check;
        // QTest still records the failure.
        check(*advice);
        return int(QDialog::Accepted);
    });
}

} // namespace

// The SGA form's tree, grids and parameters dialog, and the advice dialog.
class TestSgaForm : public QObject
{
    Q_OBJECT

private slots:
    void treeFromRows();
    void treeEdgeCases_data();
    void treeEdgeCases();
    void formOnEachRelease_data();
    void formOnEachRelease();
    void sizeUnits_data();
    void sizeUnits();
    void parametersDialog();
    void statementsBeforeRelease10();
    void adviceSizes_data();
    void adviceSizes();
    void targetAdviceApplied();
    void cacheAdvice();
    void answerNoDiscardsEdits();
};

// Rows of one pool that the server returns in two runs still make one pool row, with the
// pool's total and usage.
void TestSgaForm::treeFromRows()
{
    QTreeWidget tree;
    tree.setColumnCount(4);
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("Размер SGA")});
    // Rows with an empty pool become top-level components, and rows naming a pool go under the
    // variable section. Shared pool rows are not adjacent here, which tests that they are merged.
    const QVector<Memory::TSgaStatRow> rows = {
        {QString(), QStringLiteral("fixed_sga"), 100},
        {QStringLiteral("shared pool"), QStringLiteral("sql area"), 300},
        {QStringLiteral("large pool"), QStringLiteral("free memory"), 50},
        {QStringLiteral("shared pool"), QStringLiteral("free memory"), 100},
        {QStringLiteral("large pool"), QStringLiteral("PX msg pool"), 50},
        {QString(), QStringLiteral("log_buffer"), 24},
    };
    // The translator maps only these two names; any other name is returned unchanged.
    const QMap<QString, QString> russian = {{QStringLiteral("shared pool"), QStringLiteral("Пул")},
                                            {QStringLiteral("free memory"), QStringLiteral("Своб.")}};
    Memory::FillSgaStat(root, rows,
                        [&](const QString &name) { return russian.value(name, name); });

    // The total is every row added up: 100+300+50+100+50+24 = 624 bytes.
    QCOMPARE(root->text(1), sized(624));
    QCOMPARE(root->childCount(), 3);
    // Top-level rows keep the order of first appearance: fixed_sga, the variable section, then
    // log_buffer.
    QCOMPARE(texts(root->child(0)), QStringLiteral("fixed_sga|") + sized(100) + "||");
    // The variable section sums its pools, 300+50+100+50 = 500, and carries "Variable SGA" as its
    // server name.
    QCOMPARE(texts(root->child(1)),
             QStringLiteral("Переменный раздел|") + sized(500) + "||Variable SGA");
    QCOMPARE(texts(root->child(2)), QStringLiteral("log_buffer|") + sized(24) + "||");
    QTreeWidgetItem *variable = root->child(1);
    QCOMPARE(variable->childCount(), 2);
    // The shared pool is 300+100 = 400 with 300 used, giving 75%. Its server name is shown because
    // the caption was translated.
    QCOMPARE(texts(variable->child(0)),
             QStringLiteral("Пул|") + sized(400) + "|Занято: 75%|shared pool");
    // The large pool is 50 used out of 100, giving 50%. Its name was not translated, so the server
    // name column is empty.
    QCOMPARE(texts(variable->child(1)),
             QStringLiteral("large pool|") + sized(100) + "|Занято: 50%|");
    QCOMPARE(variable->child(0)->childCount(), 2);
    QCOMPARE(texts(variable->child(0)->child(1)),
             QStringLiteral("Своб.|") + sized(100) + "||free memory");
    // Children keep row order, so the large pool's free memory is first and PX msg pool is second.
    QCOMPARE(texts(variable->child(1)->child(1)), QStringLiteral("PX msg pool|") + sized(50) + "||");
}

void TestSgaForm::treeEdgeCases_data()
{
    QTest::addColumn<qint64>("used");
    // Usage is the pool's total minus its "free memory" row, shown as a whole percentage.
    QTest::addColumn<qint64>("free"); // -1: no "free memory" row
    QTest::addColumn<QString>("usage");
    // Without a free memory row, the whole pool counts as used.
    QTest::newRow("no free memory row") << qint64(300) << qint64(-1) << "Занято: 100%";
    QTest::newRow("all free") << qint64(0) << qint64(200) << "Занято: 0%";
    // 2 of 3 is 66.67%, shown as 66: the fraction is cut off, not rounded.
    QTest::newRow("whole part") << qint64(2) << qint64(1) << "Занято: 66%";
    // A pool totalling zero gets no usage text at all, rather than a division by zero.
    QTest::newRow("empty pool") << qint64(0) << qint64(0) << "";
}

void TestSgaForm::treeEdgeCases()
{
    QFETCH(qint64, used);
    QFETCH(qint64, free);
    QFETCH(QString, usage);
    QTreeWidget tree;
    tree.setColumnCount(4);
    auto *root = new QTreeWidgetItem(&tree);
    QVector<Memory::TSgaStatRow> rows = {{QStringLiteral("java pool"), QStringLiteral("joxs heap"),
                                          used}};
    if (free >= 0)
        rows.append({QStringLiteral("java pool"), QStringLiteral("free memory"), free});
    Memory::FillSgaStat(root, rows, [](const QString &name) { return name; });
    // child(0) is the variable section, and its child(0) is the java pool.
    QCOMPARE(root->child(0)->child(0)->text(2), usage);
}

void TestSgaForm::formOnEachRelease_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("management");
    // 9.2 shows two management rows, while 19 adds three more: SGA_TARGET, granule size and shared
    // pool overhead.
    QTest::newRow("9.2") << "9.2.0.8.0"
                         << QStringList{"Макс. размер SGA|" + sized(1536 * MB) + "||SGA_MAX_SIZE",
                                        "Блокировка SGA|Нет||LOCK_SGA"};
    QTest::newRow("19") << "19.0.0.0.0"
                        << QStringList{"Авт. управление SGA|Вкл.||SGA_TARGET",
                                       "Макс. размер SGA|" + sized(1536 * MB) + "||SGA_MAX_SIZE",
                                       "Размер гранулы|" + sized(16 * MB) + "||Granule Size",
                                       "Накл. расходы разд. пула|" + sized(72 * MB) +
                                           "||Startup overhead in Shared Pool",
                                       "Блокировка SGA|Нет||LOCK_SGA"};
}

void TestSgaForm::formOnEachRelease()
{
    QFETCH(QString, release);
    QFETCH(QStringList, management);
    MemoryConsole console(release);
    auto *form = console.run<TMemSGAForm>(QStringLiteral("actSGA"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("SGA"));
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
    QTreeWidget *tree = form->vstSgaStat();
    // There are two top-level items: the size tree and the management list.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Размер SGA"));
    QVERIFY(root->isExpanded());
    QCOMPARE(root->text(1),
             sized(console.value(QStringLiteral("SELECT sum(bytes) FROM v$sgastat")).toLongLong()));
    QTreeWidgetItem *variable = childNamed(root, QStringLiteral("Переменный раздел"));
    QVERIFY(variable);
    QTreeWidgetItem *shared = childNamed(variable, QStringLiteral("Разделяемый пул"));
    QVERIFY(shared);
    QCOMPARE(shared->text(1), sized(368 * MB));
    QCOMPARE(shared->text(3), QStringLiteral("shared pool"));
    // The shared pool shows 368M, 65% of it in use.
    QCOMPARE(shared->text(2), QStringLiteral("Занято: 65%"));
    QCOMPARE(texts(childNamed(root, QStringLiteral("Буферный кэш"))),
             QStringLiteral("Буферный кэш|") + sized(1104 * MB) + "||buffer_cache");
    QStringList rows;
    for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i)
        rows << texts(tree->topLevelItem(1)->child(i));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Управление"));
    QCOMPARE(rows, management);

    // The grids of dynamic components and resize operations.
    QCOMPARE(form->pcMain()->tabText(1), QStringLiteral("Динамические компоненты"));
    QVERIFY(form->pcMain()->isTabVisible(1));
    const ListForms::VSTGrid &components = *form->vstSgaDynComps();
    const int cache = nodeWith(components, QStringLiteral("COMPONENT"),
                               QStringLiteral("DEFAULT buffer cache"));
    QVERIFY(cache >= 0);
    QCOMPARE(components.vstModel().cellText(cache, columnOf(components, "CURRENT_SIZE")),
             sized(1104 * MB));
    QVERIFY(form->vstSgaResizeOps()->vstModel().nodeCount() > 0);

    // The command again activates the open tab.
    const int tabs = console.main().pcMain()->count();
    // Running the action again returns the open form and adds no tab.
    QCOMPARE(console.run<TMemSGAForm>(QStringLiteral("actSGA")), form);
    QCOMPARE(console.main().pcMain()->count(), tabs);
}

void TestSgaForm::sizeUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    // Zero is shown in megabytes.
    QTest::newRow("zero in megabytes") << qint64(0) << "0 Мбайт";
    // 1500 bytes is not a whole number of kilobytes, so it stays in bytes.
    QTest::newRow("not whole in kilobytes") << qint64(1500) << "1500 Байт";
    // 1024 bytes stays in bytes and 1024M stays in megabytes, while 2048M moves up to gigabytes.
    QTest::newRow("1024 stays bytes") << qint64(1024) << "1024 Байт";
    // 7319552 is exactly 7148 kilobytes but not a whole number of megabytes.
    QTest::newRow("kilobytes") << qint64(7319552) << "7148 Кбайт";
    QTest::newRow("1536M is not 1 or 2 G") << 1536 * MB << "1536 Мбайт";
    QTest::newRow("1G shows as 1024M") << 1024 * MB << "1024 Мбайт";
    QTest::newRow("gigabytes") << 2048 * MB << "2 Гбайт";
    // Three terabytes are shown in gigabytes, as 3072.
    QTest::newRow("terabytes in gigabytes") << 3 * 1024 * 1024 * MB << "3072 Гбайт";
}

// Each value shows in the largest unit in which it is whole and reads back as the same bytes.
void TestSgaForm::sizeUnits()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QWidget parent;
    Memory::TSizeEdit size(&parent);
    size.setBytes(bytes);
    QCOMPARE(::shown(&size), shown);
    // Reading back must give the exact bytes that were set, whatever unit was chosen.
    QCOMPARE(size.bytes(), bytes);
}

// Loaded values, the total, and statements for the changed parameters only.
void TestSgaForm::parametersDialog()
{
    MemoryConsole console;
    TSGAInitParamsForm dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры инициализации SGA"));
    // The loaded values are sga_target 1536M, log buffer 7148K (7319552 bytes) and db_cache_size
    // 0.
    QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pSgaTarget)), QStringLiteral("1536 Мбайт"));
    QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pLogBuffer)), QStringLiteral("7148 Кбайт"));
    QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pDbCacheSize)), QStringLiteral("0 Мбайт"));
    QCOMPARE(dialog.Label(TSGAInitParamsForm::pLogBuffer)->text(), QStringLiteral("log_buffer_size:"));
    QCOMPARE(dialog.lTotal()->text(), sized(1536 * MB));
    QVERIFY(!dialog.btnApply()->isEnabled());
    // With nothing changed, both Apply and SQL are disabled and there are no statements.
    QVERIFY(!dialog.btnSQL()->isEnabled());
    QCOMPARE(dialog.Statements(), QStringList());

    // With sga_target set, the total is sga_target whatever the pools say.
    dialog.Size(TSGAInitParamsForm::pSharedPoolSize)->edit()->setText(QStringLiteral("400"));
    // With sga_target set, the total stays 1536M even after the shared pool is raised.
    QCOMPARE(dialog.lTotal()->text(), sized(1536 * MB));
    QVERIFY(dialog.btnApply()->isEnabled());
    QVERIFY(dialog.btnSQL()->isEnabled());
    // Choosing BOTH appends SCOPE=BOTH to each statement.
    dialog.cmbScope()->setCurrentIndex(dialog.cmbScope()->findText(QStringLiteral("BOTH")));
    QCOMPARE(dialog.Statements(),
             QStringList{QStringLiteral("ALTER SYSTEM SET shared_pool_size=400M SCOPE=BOTH")});
    // Without it, the pools and the log buffer add up.
    dialog.Size(TSGAInitParamsForm::pSgaTarget)->edit()->setText(QStringLiteral("0"));
    // Once sga_target is 0, the total is 400M of shared pool plus the 7319552-byte log buffer.
    QCOMPARE(dialog.lTotal()->text(), sized(400 * MB + 7319552));
    // The sga_target statement comes before shared_pool_size.
    QCOMPARE(dialog.Statements(),
             QStringList({QStringLiteral("ALTER SYSTEM SET sga_target=0M SCOPE=BOTH"),
                          QStringLiteral("ALTER SYSTEM SET shared_pool_size=400M SCOPE=BOTH")}));
    // Back to the loaded value: nothing to send for it.
    dialog.Size(TSGAInitParamsForm::pSgaTarget)->unit()->setCurrentIndex(3);
    dialog.Size(TSGAInitParamsForm::pSgaTarget)->edit()->setText(QStringLiteral("1"));
    dialog.Size(TSGAInitParamsForm::pSgaTarget)->unit()->setCurrentIndex(2);
    dialog.Size(TSGAInitParamsForm::pSgaTarget)->edit()->setText(QStringLiteral("1536"));
    QCOMPARE(dialog.Statements().size(), 1);
}

void TestSgaForm::statementsBeforeRelease10()
{
    // On 9.2, sga_target and the streams pool are disabled along with the sga_target advice, while
    // the buffer cache advice stays enabled.
    MemoryConsole console(QStringLiteral("9.2.0.8.0"));
    {
        TSGAInitParamsForm dialog;
        QVERIFY(!dialog.Size(TSGAInitParamsForm::pSgaTarget)->edit()->isEnabled());
        QVERIFY(!dialog.Size(TSGAInitParamsForm::pStreamsPoolSize)->edit()->isEnabled());
        QVERIFY(!dialog.AdviceButton(TSGAInitParamsForm::pSgaTarget)->isEnabled());
        QVERIFY(dialog.AdviceButton(TSGAInitParamsForm::pDbCacheSize)->isEnabled());
        QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pDbCacheSize)),
                 QStringLiteral("1104 Мбайт"));
        // Without sga_target, the total adds the buffer cache, the pools and the log buffer bytes.
        QCOMPARE(dialog.lTotal()->text(), sized((1104 + 368 + 16 + 16) * MB + 7319552));
        dialog.Size(TSGAInitParamsForm::pSgaTarget)->edit()->setText(QStringLiteral("900"));
        dialog.Size(TSGAInitParamsForm::pStreamsPoolSize)->edit()->setText(QStringLiteral("32"));
        dialog.Size(TSGAInitParamsForm::pDbCacheSize)->edit()->setText(QStringLiteral("880"));
        dialog.cmbScope()->setCurrentIndex(dialog.cmbScope()->findText(QStringLiteral("MEMORY")));
        // Edits to the disabled sga_target and streams pool fields produce no statements.
        QCOMPARE(dialog.Statements(),
                 QStringList{QStringLiteral("ALTER SYSTEM SET db_cache_size=880M SCOPE=MEMORY")});
    }
    // Below release 9 the buffers are a count of blocks, always sent, with no scope.
    console.dm().ServerVersion = 801070000;
    TSGAInitParamsForm dialog;
    QCOMPARE(dialog.Label(TSGAInitParamsForm::pDbCacheSize)->text(),
             QStringLiteral("db_block_buffers"));
    // The field holds a block count, so its unit combo is hidden.
    QVERIFY(dialog.Size(TSGAInitParamsForm::pDbCacheSize)->unit()->isHidden());
    QVERIFY(!dialog.cmbScope()->isEnabled());
    QVERIFY(!dialog.AdviceButton(TSGAInitParamsForm::pSharedPoolSize)->isEnabled());
    dialog.Size(TSGAInitParamsForm::pDbCacheSize)->edit()->setText(QStringLiteral("1000"));
    // Each block counts as 8192 bytes in the total: 1000 blocks give 8192000 bytes.
    QCOMPARE(dialog.lTotal()->text(), sized(1000 * 8192 + (368 + 16 + 16) * MB + 7319552));
    dialog.Size(TSGAInitParamsForm::pLargePoolSize)->edit()->setText(QStringLiteral("32"));
    // db_block_buffers is sent as a bare count with no unit. Neither statement carries a scope,
    // since the scope combo is disabled.
    QCOMPARE(dialog.Statements(),
             QStringList({QStringLiteral("ALTER SYSTEM SET db_block_buffers=1000"),
                          QStringLiteral("ALTER SYSTEM SET large_pool_size=32M")}));
}

void TestSgaForm::adviceSizes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<Memory::TAdvicePoint>>("points");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("recommended");
    using P = Memory::TAdvicePoint;
    const int cache = int(TAdviceKind::BufferCache);
    const int pga = int(TAdviceKind::PgaTarget);
    // The current size is where the third value is 1 (200). The recommendation is the first size
    // whose second value is exactly 1, which is 150 here.
    QTest::newRow("first estimate of exactly 1")
        << cache << QVector<P>{{100, 1.5, 0.5}, {150, 1, 0.75}, {200, 1, 1}, {250, 0.99, 1.25}}
        << 200.0 << 150.0;
    // 1.0001 is not exactly 1, so no size is recommended and the result is 0.
    QTest::newRow("no estimate of exactly 1")
        << cache << QVector<P>{{100, 1.2, 0.5}, {200, 1.0001, 1}} << 200.0 << 0.0;
    // Two rows have factor 1; the current size is the last (200), and the recommendation is the
    // first estimate of 1 (100).
    QTest::newRow("last row of factor 1")
        << cache << QVector<P>{{100, 1, 1}, {200, 1, 1}} << 200.0 << 100.0;
    // The whole percentages are 71, 97, 97, 99 and 99. The best is 99, and its smallest size is
    // 1536, while the current size is 512 at factor 1.
    QTest::newRow("pga: smallest size of the best whole percentage")
        << pga << QVector<P>{{64, 71, 0.125}, {512, 97, 1}, {614, 97.9, 1.2}, {1536, 99, 3},
                             {2048, 99.6, 4}}
        << 512.0 << 1536.0;
    // 100% is reached at both 128 and 256, so the smaller size, 128, is recommended and also
    // equals the current size.
    QTest::newRow("pga: 100 reached") << pga
                                      << QVector<P>{{64, 90, 0.5}, {128, 100, 1}, {256, 100, 2}}
                                      << 128.0 << 128.0;
}

void TestSgaForm::adviceSizes()
{
    QFETCH(int, kind);
    QFETCH(QVector<Memory::TAdvicePoint>, points);
    QFETCH(double, current);
    QFETCH(double, recommended);
    const Memory::TAdviceSizes sizes = Memory::AdviceSizes(TAdviceKind(kind), points);
    QCOMPARE(sizes.current, current);
    QCOMPARE(sizes.recommended, recommended);
}

// The SGA target advice recommends 1344M; taking it and applying shrinks the buffer cache,
// which the SGA form shows after a refresh.
void TestSgaForm::targetAdviceApplied()
{
    MemoryConsole console;
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    auto *form = console.run<TMemSGAForm>(QStringLiteral("actSGA"));
    QVERIFY(form);
    const int logged = console.logCount();
    TSGAInitParamsForm dialog;
    // Queued before the click that opens the advice dialog.
    takeAdvice(script, [](TAdviceForm &advice) {
        QCOMPARE(advice.windowTitle(), QStringLiteral("Совет установки размера SGA"));
        QCOMPARE(advice.CurrentSize(), 1536.0);
        QCOMPARE(advice.RecommendedSize(), 1344.0);
        QCOMPARE(advice.lCurrent()->text(), QStringLiteral("Текущее значение: 1536 Мб"));
        QCOMPARE(advice.lRecommended()->text(), QStringLiteral("Рекомендуемое значение: 1344 Мб"));
        QVERIFY(advice.btnOK()->isEnabled());
        // The chart series holds one point per advice row, 10 in all.
        QCOMPARE(advice.Series()->count(), 10);
    });
    dialog.AdviceButton(TSGAInitParamsForm::pSgaTarget)->click();
    QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pSgaTarget)), QStringLiteral("1344 Мбайт"));
    QVERIFY(dialog.btnApply()->isEnabled());
    // The default scope adds no SCOPE clause, so only "sga_target=1344M" is logged.
    dialog.btnApplyClick();
    QCOMPARE(console.logSince(logged),
             QStringList{QStringLiteral("ALTER SYSTEM SET sga_target=1344M")});
    QCOMPARE(script.messages().value(0), QStringLiteral("Изменить параметры инициализации SGA?"));
    QVERIFY(!dialog.btnApply()->isEnabled());
    QCOMPARE(dialog.Statements(), QStringList());
    // After Apply, the dialog reloads: no statements remain, and the total follows the new
    // sga_target.
    QCOMPARE(dialog.lTotal()->text(), sized(1344 * MB));

    // The form shows the shrunken 912M buffer cache only after a refresh, in both the grid and the
    // tree.
    form->actRefresh()->trigger();
    const ListForms::VSTGrid &components = *form->vstSgaDynComps();
    const int cache = nodeWith(components, QStringLiteral("COMPONENT"),
                               QStringLiteral("DEFAULT buffer cache"));
    QCOMPARE(components.vstModel().cellText(cache, columnOf(components, "CURRENT_SIZE")),
             sized(912 * MB));
    QCOMPARE(childNamed(form->vstSgaStat()->topLevelItem(0), QStringLiteral("Буферный кэш"))
                 ->text(1),
             sized(912 * MB));
    // Now the advice has nothing better than what is set.
    takeAdvice(script, [](TAdviceForm &advice) {
        QCOMPARE(advice.CurrentSize(), 1344.0);
        QVERIFY(!advice.btnOK()->isEnabled());
    });
    double recommended = 0;
    // Execute is called directly here; the queued handler accepts, so Execute returns true.
    QVERIFY(TAdviceForm::Execute(TAdviceKind::SgaTarget, recommended));
    // Both queued handlers have been used, so no dialog went unanswered.
    QCOMPARE(script.stepsLeft(), 0);
}

// On 9.2, where the pools are sized by hand, the buffer cache advice's size is taken with
// "OK", which applies and closes.
void TestSgaForm::cacheAdvice()
{
    MemoryConsole console(QStringLiteral("9.2.0.8.0"));
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int logged = console.logCount();
    TSGAInitParamsForm dialog;
    takeAdvice(script, [](TAdviceForm &advice) {
        QCOMPARE(advice.CurrentSize(), 1104.0);
        QCOMPARE(advice.RecommendedSize(), 880.0);
        // The buffer cache advice chart has a single horizontal axis.
        QCOMPARE(advice.chtAdvice()->chart()->axes(Qt::Horizontal).size(), 1);
    });
    dialog.AdviceButton(TSGAInitParamsForm::pDbCacheSize)->click();
    QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pDbCacheSize)), QStringLiteral("880 Мбайт"));
    dialog.cmbScope()->setCurrentIndex(dialog.cmbScope()->findText(QStringLiteral("BOTH")));
    // OK applies the statements and then closes the dialog.
    dialog.btnOKClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(console.logSince(logged),
             QStringList{QStringLiteral("ALTER SYSTEM SET db_cache_size=880M SCOPE=BOTH")});
    // With SCOPE=BOTH, the change shows both in the running component and in the spfile parameter.
    QCOMPARE(console.value(QStringLiteral("SELECT current_size FROM v$sga_dynamic_components "
                                          "WHERE component = 'DEFAULT buffer cache'")),
             QString::number(880 * MB));
    QCOMPARE(console.value(QStringLiteral("SELECT value FROM v$spparameter WHERE name = "
                                          "'db_cache_size'")),
             QString::number(880 * MB));
}

void TestSgaForm::answerNoDiscardsEdits()
{
    MemoryConsole console;
    ModalScript script;
    // Answering No to the confirmation discards the edits instead of sending them.
    script.setBoxAnswer(Core::TDialogForm::ResultNo);
    const int logged = console.logCount();
    TSGAInitParamsForm dialog;
    dialog.Size(TSGAInitParamsForm::pLargePoolSize)->edit()->setText(QStringLiteral("64"));
    dialog.btnApplyClick();
    QCOMPARE(console.logSince(logged), QStringList());
    // The field is reset to the loaded value, and Apply and SQL are disabled again.
    QCOMPARE(shown(dialog.Size(TSGAInitParamsForm::pLargePoolSize)), QStringLiteral("0 Мбайт"));
    QVERIFY(!dialog.btnApply()->isEnabled());
    QVERIFY(!dialog.btnSQL()->isEnabled());
    // "OK" without a change closes without asking.
    dialog.btnOKClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Only the confirmation from the earlier Apply was shown; OK with no changes asked nothing.
    QCOMPARE(script.messages().size(), 1);
}

QTEST_MAIN(TestSgaForm)
#include "tst_sga_form.moc"
