#include "MonitoringFixtures.h"

#include "core/Formatters.h"
#include "monitoring/ProcessForm.h"
#include "monitoring/SessionPropsForm.h"

#include <QBrush>
#include <QLabel>

using Monitoring::TProcessForm;

namespace {

QString count(Console &console, const QString &sql)
{
    return ListForms::VSTValueText(console.dm().ucMain()->query(sql).rows[0][0]);
}

QString cellText(const ListForms::VSTGrid &grid, const QString &pid, const QString &column)
{
    return grid.vstModel().cellText(nodeWith(grid, QStringLiteral("PID"), pid),
                                    columnOf(grid, column));
}

} // namespace

// The server processes: type filter, cell texts, processes without a session, and the
// properties of a process's session.
class TestProcessForm : public QObject
{
    Q_OBJECT

private slots:
    void typeFilterIsKept();
    void cellTexts_data();
    void cellTexts();
    void processWithoutSession();
    void sessionProperties_data();
    void sessionProperties();
};

void TestProcessForm::typeFilterIsKept()
{
    MonitoringConsole console;
    auto *form = console.run<TProcessForm>(QStringLiteral("actProcess"));
    QVERIFY(form);
    QCOMPARE(form->FormId(), 1021);
    QCOMPARE(form->TypeIndex(), 0);
    const QString all = count(console, QStringLiteral("SELECT COUNT(*) FROM v$process"));
    QCOMPARE(QString::number(form->VST()->vstModel().nodeCount()), all);

    form->TypeItem(2)->trigger();
    QCOMPARE(form->Query().findParam("1")->Value.toString(), QStringLiteral("1"));
    const ListForms::VSTModel &model = form->VST()->vstModel();
    QCOMPARE(
        QString::number(model.nodeCount()),
        count(console, QStringLiteral("SELECT COUNT(*) FROM v$process WHERE background = '1'")));
    for (int node = 0; node < model.nodeCount(); ++node)
        QCOMPARE(model.cellText(node, columnOf(*form->VST(), "BACKGROUND")),
                 QStringLiteral("фоновый"));
    // The count in the status line is every process's, not the filter's.
    QCOMPARE(form->lProcess()->text(), QStringLiteral("Процессов: ") + all);

    console.closeTab(form);
    form = console.run<TProcessForm>(QStringLiteral("actProcess"));
    QVERIFY(form->TypeItem(2)->isChecked());
    QCOMPARE(form->Query().findParam("1")->Value.toString(), QStringLiteral("1"));

    form->SelectType(1);
    QCOMPARE(
        QString::number(form->VST()->vstModel().nodeCount()),
        count(console, QStringLiteral("SELECT COUNT(*) FROM v$process WHERE background IS NULL")));
}

void TestProcessForm::cellTexts_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("formId");
    QTest::newRow("9.2") << "9.2.0.8.0" << 1023;
    QTest::newRow("11.2") << "11.2.0.4.0" << 1021;
}

void TestProcessForm::cellTexts()
{
    QFETCH(QString, release);
    QFETCH(int, formId);

    MonitoringConsole console(release);
    auto *form = console.run<TProcessForm>(QStringLiteral("actProcess"));
    QCOMPARE(form->FormId(), formId);
    const ListForms::VSTGrid &grid = *form->VST();
    // PID 2 is PMON, PID 32 serves SID 47.
    QCOMPARE(cellText(grid, "2", "BACKGROUND"), QStringLiteral("фоновый"));
    QCOMPARE(cellText(grid, "32", "BACKGROUND"), QStringLiteral("пользовательский"));
    const QString used = count(console, "SELECT pga_used_mem FROM v$process WHERE pid = 32");
    QCOMPARE(cellText(grid, "32", "PGA_USED_MEM"), Core::FormatSize(used.toLongLong()));
    QVERIFY(cellText(grid, "32", "PGA_USED_MEM").endsWith(QStringLiteral(" Мб")));
    QCOMPARE(cellText(grid, "32", "SID"), QStringLiteral("47"));
    QCOMPARE(cellText(grid, "32", "USERNAME_SESS"), QStringLiteral("SCOTT"));
}

void TestProcessForm::processWithoutSession()
{
    MonitoringConsole console;
    auto *form = console.run<TProcessForm>(QStringLiteral("actProcess"));
    ListForms::VSTGrid &grid = *form->VST();
    // PID 23 is the dispatcher, which serves no session of its own.
    const int dispatcher = nodeWith(grid, QStringLiteral("PID"), QStringLiteral("23"));
    QVERIFY(dispatcher >= 0);
    const QModelIndex sidCell =
        grid.vstModel().indexOfNode(dispatcher, columnOf(grid, QStringLiteral("SID")));
    QCOMPARE(grid.vstModel().data(sidCell, Qt::DisplayRole).toString(), QString());
    QCOMPARE(grid.vstModel().data(sidCell, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    const QModelIndex pidCell =
        grid.vstModel().indexOfNode(dispatcher, columnOf(grid, QStringLiteral("PID")));
    QVERIFY(!grid.vstModel().data(pidCell, Qt::ForegroundRole).isValid());

    selectSids(grid, {"23"}, QStringLiteral("PID"));
    QVERIFY(!form->actSessProps()->isEnabled());
    const int tabs = console.main().pcMain()->count();
    emit grid.doubleClicked(grid.vstModel().indexOfNode(dispatcher));
    QCOMPARE(console.main().pcMain()->count(), tabs);

    selectSids(grid, {"32"}, QStringLiteral("PID"));
    QVERIFY(form->actSessProps()->isEnabled());
}

void TestProcessForm::sessionProperties_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("action") << false;
    QTest::newRow("double click") << true;
}

void TestProcessForm::sessionProperties()
{
    QFETCH(bool, doubleClick);

    MonitoringConsole console;
    auto *form = console.run<TProcessForm>(QStringLiteral("actProcess"));
    ListForms::VSTGrid &grid = *form->VST();
    selectSids(grid, {"32"}, QStringLiteral("PID"));
    if (doubleClick)
        emit grid.doubleClicked(grid.vstModel().indexOfNode(nodeWith(grid, "PID", "32")));
    else
        form->actSessProps()->trigger();
    auto *props =
        qobject_cast<Monitoring::TSessionPropsForm *>(console.main().pcMain()->currentWidget());
    QVERIFY(props);
    QCOMPARE(props->windowTitle(), QStringLiteral("Свойства сеанса: SCOTT (47)"));
    QCOMPARE(props->Serial(), QStringLiteral("15213"));
}

QTEST_MAIN(TestProcessForm)
#include "tst_process_form.moc"
