#include "../mainwindow/MainWindowFixtures.h"
#include "ListFixtures.h"

#include "listforms/BaseForm.h"
#include "listforms/FilterForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include "core/MainForm.h"
#include "listforms/FindFrame.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>

using Core::TMainForm;
using ListForms::TBaseForm;

namespace {

const QString Profile = QStringLiteral("SYSTEM@T1");

TBaseForm *activeList(const TMainForm &mainForm)
{
    return qobject_cast<TBaseForm *>(mainForm.pcMain()->currentWidget());
}

int focusedIndex(const TBaseForm &form)
{
    const int node = form.VST()->focusedNode();
    return node < 0 ? -1 : form.VST()->vstModel().siblingIndex(node);
}

// Drags the right edge of a column's header section, as a person resizes a column.
void dragColumnEdge(ListForms::VSTGrid &grid, int column, int dx)
{
    QHeaderView *header = grid.header();
    QWidget *viewport = header->viewport();
    const QPoint from(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                      header->height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The shipped catalogue plus the rows a test adds, put in place of the data module's.
void extendCatalogue(Core::TMainDM &dm, const QStringList &statements)
{
    Local::SqliteDb copy;
    copy.openImage(dm.ucApp().serialize(), false);
    for (const QString &sql : statements)
        copy.exec(sql);
    dm.ucApp().openImage(copy.serialize(), true);
}

// A list of users by name, form 9001, whose rows vanish if the catalogue default of its
// parameter 2 survived the opener's pairs.
void addUsersList(Core::TMainDM &dm)
{
    extendCatalogue(dm,
                    {"INSERT INTO DataSets (ID, SQL) VALUES (9001, 'SELECT <fields>'"
                     " || char(13) || char(10) || '  FROM dba_users'"
                     " || char(13) || char(10) || ' WHERE username LIKE :1'"
                     " || char(13) || char(10) || '   AND NVL(:2, ''none'') = ''none''')",
                     "INSERT INTO Fields (DataSetID, Expr, SortIndex, Enabled, PIndex)"
                     " VALUES (9001, 'username', 1, 'T', 1), (9001, 'account_status', NULL,"
                     " 'T', 2)",
                     "INSERT INTO Params (DataSetID, Name, DataType, Value, Pindex)"
                     " VALUES (9001, '1', 'ftString', '%', 1), (9001, '2', 'ftString', 'x', 2)",
                     "INSERT INTO Grids (FormID, ID, DataSetID) VALUES (9001, 1, 9001)",
                     "INSERT INTO Columns (FormID, GridID, FieldName, Caption, Width, Visible,"
                     " Enabled, PIndex) VALUES (9001, 1, 'USERNAME', 'Имя', 140, 'T', 'T', 1),"
                     " (9001, 1, 'ACCOUNT_STATUS', 'Статус', 90, 'T', 'T', 2)"});

}

} // namespace

class TestBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void plainListCommands_data();
    void plainListCommands();
    void openTabIsActivatedNotReloaded();
    void pairsReplaceCatalogueDefaults();
    void sortAndRefreshKeepFocusIndex();
    void refreshFocusesIndexNotRecord();
    void searchHidesRowsFromCountAndSelection();
    void filterNarrowsListAndMarksLabel();
    void rowActionsNeedSelection();
    void widthsSavedAndRestored();
    void autoFitResizeIsNotSaved();
    void serverErrorOpensTheListEmpty();
    void badColumnWidthsOpenNoTab();
    void formKeyWithoutSettingsOpensNoTab();
};

void TestBaseForm::plainListCommands_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("formId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("view");

    QTest::newRow("outstanding alerts") << "19.0.0.0.0" << "actAlertsOutstanding" << 1024
                                        << "Текущие сигналы" << "dba_outstanding_alerts";
    QTest::newRow("alert history") << "10.2.0.4.0" << "actAlertsHistory" << 1025
                                   << "История сигналов" << "dba_alert_history";
    QTest::newRow("undo statistics 11.2") << "11.2.0.4.0" << "actUndoStat" << 1073
                                          << "Статистика отмены" << "v$undostat";
    QTest::newRow("undo statistics 9.2") << "9.2.0.8.0" << "actUndoStat" << 1074
                                         << "Статистика отмены" << "v$undostat";
}

void TestBaseForm::plainListCommands()
{
    QFETCH(QString, release);
    QFETCH(QString, command);
    QFETCH(int, formId);
    QFETCH(QString, caption);
    QFETCH(QString, view);

    Console console(release);
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));

    mainForm.Command(command)->trigger();
    QCOMPARE(boxes.messages(), QStringList());
    QCOMPARE(mainForm.pcMain()->count(), 1);
    QCOMPARE(mainForm.pcMain()->tabText(0), caption);
    TBaseForm *form = activeList(mainForm);
    QVERIFY(form);
    QCOMPARE(form->FormId(), formId);
    QCOMPARE(form->windowTitle(), caption);

    const int serverRows = console.query(QStringLiteral("SELECT count(*) FROM ") + view)
                               .value(0).toInt();
    QVERIFY(serverRows > 0);
    QCOMPARE(form->VST()->vstModel().nodeCount(), serverRows);
    QCOMPARE(form->lRowCount()->text(), QStringLiteral("Строк: %1").arg(serverRows));
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
    QCOMPARE(form->lFilter()->text(), QStringLiteral("Фильтр: Выкл."));
    // The newest rows come first, and the first row has the focus.
    const ListForms::VSTModel &model = form->VST()->vstModel();
    const QVector<int> shown = model.shownNodes();
    QVERIFY(ListForms::VSTCompareNodes(model, shown.first(), shown.last(), 0) >= 0);
    QCOMPARE(focusedIndex(*form), 0);
}

void TestBaseForm::openTabIsActivatedNotReloaded()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));

    mainForm.RunNavAction(32);
    TBaseForm *alerts = activeList(mainForm);
    QVERIFY(alerts);
    mainForm.RunNavAction(37);
    QCOMPARE(mainForm.pcMain()->count(), 2);
    QCOMPARE(activeList(mainForm)->FormId(), 1073);

    // Emptied behind the list's back: only a second query would bring the rows back.
    alerts->VST()->vstModel().clear();
    mainForm.RunNavAction(32);
    QCOMPARE(mainForm.pcMain()->count(), 2);
    QCOMPARE(activeList(mainForm), alerts);
    QCOMPARE(alerts->VST()->vstModel().nodeCount(), 0);
    QCOMPARE(boxes.messages(), QStringList());
}

void TestBaseForm::pairsReplaceCatalogueDefaults()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addUsersList(console.dm());

    // A name without a value after it is ignored.
    TBaseForm *form = TBaseForm::Open(9001, QStringLiteral("Пользователи SYS"),
                                      QStringLiteral("UndoStat"),
                                      {QStringLiteral("1"), QStringLiteral("SYS%"),
                                       QStringLiteral("2")});
    QVERIFY(form);
    QCOMPARE(boxes.messages(), QStringList());
    QCOMPARE(form->Query().findParam(QStringLiteral("1"))->Value.toString(),
             QStringLiteral("SYS%"));
    QVERIFY(!form->Query().findParam(QStringLiteral("2"))->Value.isValid());
    const QStringList expected =
        console.query(QStringLiteral("SELECT username FROM dba_users WHERE username LIKE 'SYS%'"
                                     " ORDER BY 1"));
    QVERIFY(expected.contains(QStringLiteral("SYSTEM")));
    QCOMPARE(ListFixtures::shownColumn(*form->VST(), 0), expected);
    QCOMPARE(mainForm.pcMain()->tabText(0), QStringLiteral("Пользователи SYS"));

    // An empty result: no rows, and every column back at its catalogue width.
    TBaseForm *empty = TBaseForm::Open(9001, QStringLiteral("Никого"), QStringLiteral("UndoStat"),
                                       {QStringLiteral("1"), QStringLiteral("NOBODY%")});
    QVERIFY(empty);
    QCOMPARE(empty->VST()->vstModel().nodeCount(), 0);
    QCOMPARE(empty->lRowCount()->text(), QStringLiteral("Строк: 0"));
    QCOMPARE(empty->VST()->columnWidthOf(0), 140);
    QCOMPARE(empty->VST()->columnWidthOf(1), 90);
}

void TestBaseForm::sortAndRefreshKeepFocusIndex()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    mainForm.RunNavAction(37);
    TBaseForm *form = activeList(mainForm);
    QVERIFY(form);
    ListForms::VSTGrid &grid = *form->VST();
    const ListForms::VSTModel &model = grid.vstModel();

    // Two clicks on the transactions column: ascending, then descending.
    const int txnColumn = 4;
    QCOMPARE(model.column(txnColumn).FieldName, QStringLiteral("TXNCOUNT"));
    emit grid.header()->sectionClicked(txnColumn);
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    emit grid.header()->sectionClicked(txnColumn);
    QCOMPARE(model.sortColumn(), txnColumn);
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    auto descending = [&] {
        const QVector<int> shown = model.shownNodes();
        for (int i = 1; i < shown.size(); ++i) {
            if (ListForms::VSTCompareNodes(model, shown[i - 1], shown[i], txnColumn) < 0)
                return false;
        }
        return true;
    };
    QVERIFY(descending());

    grid.focusNode(model.shownNodes().at(5));
    form->actRefresh()->trigger();
    QCOMPARE(focusedIndex(*form), 5);
    QCOMPARE(grid.selectedCount(), 1);
    QCOMPARE(model.sortColumn(), txnColumn);
    QVERIFY(descending());
    QCOMPARE(boxes.messages(), QStringList());
}

void TestBaseForm::refreshFocusesIndexNotRecord()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addUsersList(console.dm());
    TBaseForm *form = TBaseForm::Open(9001, QStringLiteral("Пользователи"),
                                      QStringLiteral("UndoStat"),
                                      {QStringLiteral("1"), QStringLiteral("%")});
    QVERIFY(form);
    const int rows = form->VST()->vstModel().nodeCount();
    form->VST()->focusNode(form->VST()->vstModel().shownNodes().at(3));
    const QString focusedName = ListFixtures::shownColumn(*form->VST(), 0).at(3);

    // A new user sorts first, so the fourth row now holds the user that was third.
    console.execute(QStringLiteral("CREATE USER AAA_FIRST IDENTIFIED BY secret1"));
    form->actRefresh()->trigger();
    QCOMPARE(form->VST()->vstModel().nodeCount(), rows + 1);
    QCOMPARE(focusedIndex(*form), 3);
    const QStringList names = ListFixtures::shownColumn(*form->VST(), 0);
    QCOMPARE(names.first(), QStringLiteral("AAA_FIRST"));
    QCOMPARE(names.at(4), focusedName);
    QCOMPARE(form->VST()->selectedNodes(),
             QVector<int>{form->VST()->vstModel().shownNodes().at(3)});
    QCOMPARE(form->lRowCount()->text(), QStringLiteral("Строк: %1").arg(rows + 1));
    QCOMPARE(boxes.messages(), QStringList());
}

void TestBaseForm::searchHidesRowsFromCountAndSelection()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addUsersList(console.dm());
    TBaseForm *form = TBaseForm::Open(9001, QStringLiteral("Пользователи"),
                                      QStringLiteral("UndoStat"),
                                      {QStringLiteral("1"), QStringLiteral("%")});
    QVERIFY(form);
    const int expected =
        console.query(QStringLiteral("SELECT count(*) FROM dba_users"
                                     " WHERE username LIKE '%SYS%' OR account_status LIKE '%SYS%'"))
            .value(0)
            .toInt();
    QVERIFY(expected > 1 && expected < form->VST()->vstModel().nodeCount());

    form->FindFrame()->cmbeFind()->setText(QStringLiteral("sys"));
    form->FindFrame()->applySearch();
    QCOMPARE(form->VST()->vstModel().shownCount(), expected);
    QCOMPARE(form->lRowCount()->text(), QStringLiteral("Строк: %1").arg(expected));
    form->VST()->focusNode(form->VST()->vstModel().shownNodes().first());
    form->actSelectAll()->trigger();
    QCOMPARE(form->VST()->selectedCount(), expected);

    // A refresh searches again.
    form->actRefresh()->trigger();
    QCOMPARE(form->lRowCount()->text(), QStringLiteral("Строк: %1").arg(expected));
}

void TestBaseForm::filterNarrowsListAndMarksLabel()
{
    Console console;
    ModalScript modals;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    mainForm.RunNavAction(33);
    TBaseForm *form = activeList(mainForm);
    QVERIFY(form);
    const int all = form->VST()->vstModel().nodeCount();
    form->VST()->focusNode(form->VST()->vstModel().shownNodes().last());

    const int warnings =
        console.query(QStringLiteral("SELECT count(*) FROM dba_alert_history"
                                     " WHERE message_type = 'Warning'"))
            .value(0)
            .toInt();
    QVERIFY(warnings > 0 && warnings < all);
    QStringList presets;
    modals.then([&](QDialog &dialog) {
        auto &filter = static_cast<ListForms::TFilterForm &>(dialog);
        for (int i = 0; i < filter.presetBox()->count(); ++i)
            presets << filter.presetBox()->itemText(i);
        filter.presetBox()->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    form->actFilter()->trigger();
    QCOMPARE(modals.unexpected(), QStringList());
    QCOMPARE(presets, (QStringList{"Нет", "Предупреждения", "Критические", "Пространство"}));
    QCOMPARE(form->VST()->vstModel().nodeCount(), warnings);
    QCOMPARE(form->lFilter()->text(), QStringLiteral("Фильтр: Вкл."));
    QCOMPARE(form->lFilter()->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The focused index is gone; the first row takes the focus.
    QCOMPARE(focusedIndex(*form), 0);

    // A cancelled dialog changes nothing; clearing the filter brings every row back.
    modals.then([](QDialog &) { return int(QDialog::Rejected); });
    form->actFilter()->trigger();
    QCOMPARE(form->VST()->vstModel().nodeCount(), warnings);
    modals.then([](QDialog &dialog) {
        auto &filter = static_cast<ListForms::TFilterForm &>(dialog);
        filter.clearChoice();
        return int(QDialog::Accepted);
    });
    form->actFilter()->trigger();
    QCOMPARE(form->VST()->vstModel().nodeCount(), all);
    QCOMPARE(form->lFilter()->text(), QStringLiteral("Фильтр: Выкл."));
    QVERIFY(form->lFilter()->palette().color(QPalette::WindowText) != QColor(Qt::red));
    QCOMPARE(modals.messages(), QStringList());
}

void TestBaseForm::rowActionsNeedSelection()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    mainForm.RunNavAction(37);
    TBaseForm *form = activeList(mainForm);
    QVERIFY(form);
    const QList<QAction *> rowActions = {form->actExport(), form->actPrint(),
                                         form->actSelectAll()};
    auto enabled = [&] {
        QList<bool> states;
        for (QAction *action : rowActions)
            states << action->isEnabled();
        return states;
    };
    QCOMPARE(enabled(), (QList<bool>{true, true, true}));
    form->VST()->clearSelection();
    QCOMPARE(enabled(), (QList<bool>{false, false, false}));
    QVERIFY(form->actRefresh()->isEnabled());
    QVERIFY(form->actFilter()->isEnabled());

    form->VST()->focusNode(2);
    form->actSelectAll()->trigger();
    QCOMPARE(form->VST()->selectedCount(), form->VST()->vstModel().nodeCount());
    QCOMPARE(enabled(), (QList<bool>{true, true, true}));

    // The menus of the tool panel.
    QStringList actions;
    for (QAction *action : form->pmActions()->actions())
        actions << action->text();
    QCOMPARE(actions, (QStringList{"Вывести список в файл...", "", "Печать..."}));
    QStringList view;
    for (QAction *action : form->pmView()->actions())
        view << action->text();
    QCOMPARE(view, (QStringList{"Автоширина столбцов по содержимому", "", "Фильтр..."}));
}

void TestBaseForm::widthsSavedAndRestored()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));

    mainForm.RunNavAction(33);
    TBaseForm *form = activeList(mainForm);
    QVERIFY(form);
    QVERIFY(!form->actAutoFitColumns()->isChecked());
    const int before = form->VST()->columnWidthOf(0);
    dragColumnEdge(*form->VST(), 0, 40);
    QCOMPARE(form->VST()->columnWidthOf(0), before + 40);
    QVERIFY(form->WidthsChanged());
    // The dragged width is the new reference: a refresh keeps it.
    form->actRefresh()->trigger();
    QCOMPARE(form->VST()->columnWidthOf(0), before + 40);
    const QString widths = ListForms::VSTColumnWidthsText(*form->VST());

    mainForm.CloseActiveTab();
    QCOMPARE(Core::ConfStore->GetValue(QStringLiteral("AlertsHistory"),
                                       QStringLiteral("ColsWidth")).toString(),
             widths);
    Core::ConfStore->SaveProfile();
    QCOMPARE(console.storedProfileValue(Profile, QStringLiteral("AlertsHistory"),
                                        QStringLiteral("ColsWidth")),
             widths);
    QCOMPARE(Core::ConfStore->GetValue(QStringLiteral("AlertsHistory"),
                                       QStringLiteral("AutoFitCols")).toString(),
             QStringLiteral("False"));

    mainForm.RunNavAction(33);
    form = activeList(mainForm);
    QVERIFY(form);
    QCOMPARE(form->VST()->columnWidthOf(0), before + 40);
    QCOMPARE(ListForms::VSTColumnWidthsText(*form->VST()), widths);
    QVERIFY(!form->WidthsChanged());
    QCOMPARE(boxes.messages(), QStringList());
}

void TestBaseForm::autoFitResizeIsNotSaved()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    Core::ConfStore->SetValue(QStringLiteral("UndoStat"), QStringLiteral("AutoFitCols"),
                              QStringLiteral("True"));
    // More widths than columns: the extra ones are ignored.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QString::number(50 + i);
    Core::ConfStore->SetValue(QStringLiteral("UndoStat"), QStringLiteral("ColsWidth"),
                              many.join(QLatin1Char(',')));
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));

    mainForm.RunNavAction(37);
    TBaseForm *form = activeList(mainForm);
    QVERIFY(form);
    QCOMPARE(boxes.messages(), QStringList());
    QVERIFY(form->actAutoFitColumns()->isChecked());
    dragColumnEdge(*form->VST(), 1, 30);
    QVERIFY(!form->WidthsChanged());
    form->actAutoFitColumns()->trigger();
    QVERIFY(!form->actAutoFitColumns()->isChecked());
    // Auto-fit off: every column returns to its reference width, the dragged one included.
    QCOMPARE(form->VST()->columnWidthOf(0), 50);
    QCOMPARE(form->VST()->columnWidthOf(1),
             form->VST()->vstModel().column(1).ReferenceWidth);

    mainForm.CloseActiveTab();
    QCOMPARE(Core::ConfStore->GetValue(QStringLiteral("UndoStat"), QStringLiteral("AutoFitCols"))
                 .toString(),
             QStringLiteral("False"));
    QCOMPARE(Core::ConfStore->GetValue(QStringLiteral("UndoStat"), QStringLiteral("ColsWidth"))
                 .toString(),
             many.join(QLatin1Char(',')));
}

void TestBaseForm::serverErrorOpensTheListEmpty()
{
    // The alert views came with release 10.
    Console console(QStringLiteral("9.2.0.8.0"));
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QVERIFY(!mainForm.Command(QStringLiteral("actAlertsHistory"))->isEnabled());

    QPointer<TBaseForm> form = new TBaseForm;
    // The error is shown; the list opens empty and can be refreshed later.
    QVERIFY(form->Init(1025, QStringLiteral("История сигналов"), {},
                       QStringLiteral("AlertsHistory")));
    QCOMPARE(boxes.messages().size(), 1);
    QVERIFY2(boxes.messages().at(0).startsWith(QStringLiteral("ORA-00942")),
             qPrintable(boxes.messages().at(0)));
    QCOMPARE(mainForm.pcMain()->count(), 1);
    QCOMPARE(form->VST()->model()->rowCount(), 0);
}

void TestBaseForm::badColumnWidthsOpenNoTab()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    ListForms::RegisterPlainLists(mainForm);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    Core::ConfStore->SetValue(QStringLiteral("UndoStat"), QStringLiteral("ColsWidth"),
                              QStringLiteral("120,wide,80"));

    mainForm.RunNavAction(37);
    QCOMPARE(mainForm.pcMain()->count(), 0);
    QCOMPARE(boxes.messages().size(), 1);
    QVERIFY2(boxes.messages().at(0).contains(QStringLiteral("wide")),
             qPrintable(boxes.messages().at(0)));
}

void TestBaseForm::formKeyWithoutSettingsOpensNoTab()
{
    Console console;
    MessageBoxRecorder boxes;
    TMainForm mainForm;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));

    QVERIFY(!TBaseForm::Open(1073, QStringLiteral("Статистика отмены"),
                             QStringLiteral("NoSuchList")));
    QCOMPARE(mainForm.pcMain()->count(), 0);
    // The store reports the unknown key, then the list reports that it cannot open.
    QCOMPARE(boxes.messages().size(), 2);
    QVERIFY2(boxes.messages().at(1).contains(QStringLiteral("AutoFitCols")),
             qPrintable(boxes.messages().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
