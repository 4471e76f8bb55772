#include "ListFixtures.h"

#include "listforms/FindFrame.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace ListForms;
using ListFixtures::columns;
using ListFixtures::result;
using ListFixtures::shownColumn;

class TestFindFrame : public QObject
{
    Q_OBJECT

    VSTGrid *m_grid = nullptr;
    TFindFrame *m_find = nullptr;

    void enter() { focusEvent(QEvent::FocusIn); }
    void leave() { focusEvent(QEvent::FocusOut); }
    void focusEvent(QEvent::Type type)
    {
        QFocusEvent event(type, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_find->cmbeFind(), &event);
    }

private slots:
    void init()
    {
        m_grid = new VSTGrid;
        m_find = new TFindFrame;
        m_find->bind(m_grid);
        m_grid->setColumns(columns({"USERNAME", "STATUS"}));
        VSTFillFromResult(result({"USERNAME", "STATUS"}, {{"SYS", "OPEN"},
                                                          {"SCOTT", "LOCKED"},
                                                          {"SYSTEM", "OPEN"},
                                                          {"HR", "EXPIRED"}}),
                          *m_grid, m_find, true);
    }
    void cleanup()
    {
        delete m_find;
        delete m_grid;
    }

    void startsWithThePlaceholder()
    {
        QCOMPARE(m_find->cmbeFind()->text(), QString(" Поиск..."));
        QVERIFY(m_find->isSearchEmpty());
        QVERIFY(!m_find->showsClearPicture());
        QCOMPARE(m_find->editTag(), 0);
    }

    void searchIsEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("placeholder") << " Поиск..." << true;
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("text") << "sys" << false;
        QTest::newRow("text with blanks") << " s " << false;
        QTest::newRow("placeholder without its blank") << "Поиск..." << false;
    }
    void searchIsEmpty()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        m_find->cmbeFind()->setText(text);
        QCOMPARE(m_find->isSearchEmpty(), empty);
    }

    void enteringClearsThePlaceholderAndLeavingRestoresIt()
    {
        enter();
        QCOMPARE(m_find->editTag(), 1);
        QCOMPARE(m_find->cmbeFind()->text(), QString());
        m_find->cmbeFind()->setText("   ");
        leave();
        QCOMPARE(m_find->editTag(), 0);
        QCOMPARE(m_find->cmbeFind()->text(), QString(" Поиск..."));
        QCOMPARE(m_grid->vstModel().shownCount(), 4);

        // The placeholder is recognised whatever its case; a real search text stays.
        m_find->cmbeFind()->setText(" ПОИСК...");
        enter();
        QCOMPARE(m_find->cmbeFind()->text(), QString());
        QTest::keyClicks(m_find->cmbeFind(), "sys");
        leave();
        enter();
        QCOMPARE(m_find->cmbeFind()->text(), QString("sys"));
    }

    void typingHidesRowsAndClearsTheSelection()
    {
        m_grid->focusNode(1);
        enter();
        QSignalSpy updates(&m_grid->vstModel(), &VSTModel::updateEnded);
        QSignalSpy layouts(&m_grid->vstModel(), &QAbstractItemModel::layoutChanged);
        QSignalSpy removals(&m_grid->vstModel(), &QAbstractItemModel::rowsRemoved);
        QTest::keyClicks(m_find->cmbeFind(), "sy");
        QCOMPARE(shownColumn(*m_grid, 0), QStringList({"SYS", "SYSTEM"}));
        QCOMPARE(m_grid->selectedCount(), 0);
        QVERIFY(m_find->showsClearPicture());
        // One relayout per keystroke, never a signal per row.
        QCOMPARE(updates.count(), 2);
        QCOMPARE(layouts.count(), 2);
        QCOMPARE(removals.count(), 0);

        QTest::keyClick(m_find->cmbeFind(), Qt::Key_Backspace);
        QTest::keyClick(m_find->cmbeFind(), Qt::Key_Backspace);
        QCOMPARE(m_grid->vstModel().shownCount(), 4);
        QVERIFY(!m_find->showsClearPicture());
    }

    void textSetWithoutTheFocusDoesNotSearch()
    {
        m_find->cmbeFind()->setText("scott");
        QCOMPARE(m_grid->vstModel().shownCount(), 4);
        m_find->applySearch();
        QCOMPARE(shownColumn(*m_grid, 0), QStringList({"SCOTT"}));
    }

    void buttonShowsAllRowsAgain()
    {
        enter();
        QTest::keyClicks(m_find->cmbeFind(), "open");
        QCOMPARE(m_grid->vstModel().shownCount(), 2);
        m_find->button()->click();
        QCOMPARE(m_find->cmbeFind()->text(), QString(" Поиск..."));
        QCOMPARE(m_grid->vstModel().shownCount(), 4);
        QVERIFY(!m_find->showsClearPicture());
        QVERIFY(m_find->isSearchEmpty());
    }

    void caseSensitiveBinding()
    {
        m_find->bind(m_grid, Qt::CaseSensitive);
        m_find->cmbeFind()->setText("Sys");
        m_find->applySearch();
        QCOMPARE(m_grid->vstModel().shownCount(), 0);
        m_find->cmbeFind()->setText("SYS");
        m_find->applySearch();
        QCOMPARE(m_grid->vstModel().shownCount(), 2);
    }
};

QTEST_MAIN(TestFindFrame)
#include "tst_findframe.moc"
