#include "../core/CoreFixtures.h"

#include "listforms/DateForm.h"
#include "listforms/InputValueForm.h"
#include "listforms/QviValueList.h"
#include "listforms/SelectForm.h"
#include "listforms/SqlEditForm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

using namespace ListForms;
using Core::TDialogForm;

namespace {

// Answers the SQL dialog with `act` and every question with `answer`, noting the questions.
struct SqlDialogAnswers
{
    std::function<void(TSqlEditForm &)> act;
    int answer = TDialogForm::ResultYes;
    QStringList questions;
    bool openVisible = true;
    bool readOnly = false;

    int operator()(QDialog &dialog)
    {
        if (auto *box = qobject_cast<TDialogForm *>(&dialog)) {
            questions << box->message();
            return answer;
        }
        auto *form = qobject_cast<TSqlEditForm *>(&dialog);
        if (!form)
            return QDialog::Rejected;
        openVisible = form->actOpen()->isVisible();
        readOnly = form->Editor()->isReadOnly();
        if (act)
            act(*form);
        return dialog.result();
    }
};

} // namespace

class TestPickDialogs : public QObject
{
    Q_OBJECT

private slots:
    // --- The counter label of the multi-row pick dialogs.

    void counterWording_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        const int roles = int(TSelectKind::Roles);
        QTest::newRow("1 role") << roles << 1 << "Выбрана 1 роль";
        QTest::newRow("21 roles") << roles << 21 << "Выбрана 21 роль";
        QTest::newRow("111 roles read as ending in 1") << roles << 111 << "Выбрана 111 роль";
        QTest::newRow("3 roles") << roles << 3 << "Выбрано 3 роли";
        QTest::newRow("22 roles") << roles << 22 << "Выбрано 22 роли";
        QTest::newRow("5 roles") << roles << 5 << "Выбрано 5 ролей";
        QTest::newRow("11 roles") << roles << 11 << "Выбрано 11 ролей";
        QTest::newRow("12 roles") << roles << 12 << "Выбрано 12 ролей";
        QTest::newRow("20 roles") << roles << 20 << "Выбрано 20 ролей";
        QTest::newRow("0 roles") << roles << 0 << "Выбрано 0 ролей";
        const int privs = int(TSelectKind::SysPrivs);
        QTest::newRow("1 privilege") << privs << 1 << "Выбрана 1 привилегия";
        QTest::newRow("4 privileges") << privs << 4 << "Выбрано 4 привилегии";
        QTest::newRow("14 privileges") << privs << 14 << "Выбрано 14 привилегий";
        const int users = int(TSelectKind::Users);
        QTest::newRow("31 users") << users << 31 << "Выбран 31 пользователь";
        QTest::newRow("2 users") << users << 2 << "Выбрано 2 пользователя";
        QTest::newRow("100 users") << users << 100 << "Выбрано 100 пользователей";
        const int groups = int(TSelectKind::ConsumerGroups);
        QTest::newRow("1 group") << groups << 1 << "Выбрана 1 группа";
        QTest::newRow("23 groups") << groups << 23 << "Выбрано 23 группы";
        QTest::newRow("17 groups") << groups << 17 << "Выбрано 17 групп";
    }
    void counterWording()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SelectedCountText(TSelectKind(kind), count), text);
    }

    void kindsNameTheirFormsAndColumns()
    {
        QCOMPARE(SelectKindFormId(TSelectKind::Roles), 1041);
        QCOMPARE(SelectKindColumn(TSelectKind::Roles), QString("ROLE"));
        QCOMPARE(SelectKindFormId(TSelectKind::SysPrivs), 1042);
        QCOMPARE(SelectKindColumn(TSelectKind::SysPrivs), QString("NAME"));
        QCOMPARE(SelectKindFormId(TSelectKind::Users), 1043);
        QCOMPARE(SelectKindColumn(TSelectKind::Users), QString("USERNAME"));
        QCOMPARE(SelectKindFormId(TSelectKind::ConsumerGroups), 1044);
        QCOMPARE(SelectKindColumn(TSelectKind::ConsumerGroups), QString("CONSUMER_GROUP"));
    }

    // --- The named value list.

    void valueListGetsTheLastOfSharedNamesAndSetsThemAll()
    {
        TQviValueList list;
        QVERIFY(!list.Get("PROFILE").isValid());
        TQviValueItem &first = list.Add("Profile", "DEFAULT");
        list.Add("QUOTA", 10);
        list.Add("profile", "APP_PROFILE");
        QCOMPARE(first.Name, QString("Profile"));
        QCOMPARE(list.Get("PROFILE").toString(), QString("APP_PROFILE"));
        QCOMPARE(list.Get("quota").toInt(), 10);

        list.Set("PROFILE", "SECURE_PROFILE");
        QCOMPARE(list.Items()[0].Value.toString(), QString("SECURE_PROFILE"));
        QCOMPARE(list.Items()[2].Value.toString(), QString("SECURE_PROFILE"));
        QCOMPARE(first.Value.toString(), QString("SECURE_PROFILE"));

        // Set never adds; a null value is kept as null.
        list.Set("MISSING", 1);
        QCOMPARE(list.Items().size(), size_t(3));
        QVERIFY(!list.Get("MISSING").isValid());
        list.Set("quota", QVariant());
        QVERIFY(!list.Get("QUOTA").isValid());
    }

    // --- The input value dialog.

    void inputText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("value");
        QTest::newRow("confirmed keeps surrounding blanks")
            << "  USERS " << int(QDialog::Accepted) << true << true << "  USERS ";
        QTest::newRow("cancelled leaves the value")
            << "USERS" << int(QDialog::Rejected) << true << false << "old";
        QTest::newRow("blanks only cannot be confirmed")
            << "   " << int(QDialog::Accepted) << false << false << "old";
        QTest::newRow("empty cannot be confirmed")
            << "" << int(QDialog::Accepted) << false << false << "old";
    }
    void inputText()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, okEnabled);
        QFETCH(bool, confirmed);
        QFETCH(QString, value);

        bool shownEnabled = false;
        QString shownStart;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TInputValueForm &>(dialog);
            shownStart = form.eValue()->text();
            form.eValue()->clear();
            QTest::keyClicks(form.eValue(), typed);
            shownEnabled = form.btnOk()->isEnabled();
            return answer;
        });
        QString text = "old";
        QCOMPARE(InputText(text), confirmed);
        QCOMPARE(shownStart, QString("old"));
        QCOMPARE(shownEnabled, okEnabled);
        QCOMPARE(text, value);
    }

    void inputTextLabel()
    {
        QStringList labels;
        QStringList titles;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TInputValueForm &>(dialog);
            labels << form.lValue()->text();
            titles << form.windowTitle();
            return int(QDialog::Rejected);
        });
        QString text;
        InputText(text);
        InputText(text, "Имя файла:");
        QCOMPARE(labels, QStringList({"Значение:", "Имя файла:"}));
        QCOMPARE(titles, QStringList({"Значение", "Значение"}));
    }

    // --- The period dialog.

    void quickChoiceStarts_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        // 2026-03-04 is a Wednesday.
        const QDate wednesday(2026, 3, 4);
        QTest::newRow("today") << int(TDateForm::Today) << wednesday << wednesday;
        QTest::newRow("since yesterday") << int(TDateForm::SinceYesterday) << wednesday
                                         << QDate(2026, 3, 3);
        QTest::newRow("week from Monday") << int(TDateForm::CurrentWeek) << wednesday
                                          << QDate(2026, 3, 2);
        QTest::newRow("week on a Monday") << int(TDateForm::CurrentWeek) << QDate(2026, 3, 2)
                                          << QDate(2026, 3, 2);
        QTest::newRow("week on a Sunday") << int(TDateForm::CurrentWeek) << QDate(2026, 3, 8)
                                          << QDate(2026, 3, 2);
        QTest::newRow("month") << int(TDateForm::CurrentMonth) << wednesday
                               << QDate(2026, 3, 1);
        QTest::newRow("yesterday across a year") << int(TDateForm::SinceYesterday)
                                                 << QDate(2026, 1, 1) << QDate(2025, 12, 31);
    }
    void quickChoiceStarts()
    {
        QFETCH(int, choice);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QCOMPARE(TDateForm::QuickChoiceStart(TDateForm::QuickChoice(choice), today),
                 QDateTime(start, QTime(0, 0)));
    }

    void periodDialogOpensOnTodayWithSelectDisabled()
    {
        TDateForm form;
        const QDate today = QDate::currentDate();
        QCOMPARE(form.windowTitle(), QString("Выбор периода времени"));
        QCOMPARE(form.cmbQuick()->currentIndex(), 0);
        QCOMPARE(form.cmbQuick()->count(), 4);
        QCOMPARE(form.startDateTime(), QDateTime(today, QTime(0, 0)));
        QCOMPARE(form.endDateTime(), QDateTime(today, QTime(23, 59, 59, 999)));
        QVERIFY(!form.btnOk()->isEnabled());

        // A quick choice moves the start only; the end stays the end of today.
        form.cmbQuick()->setCurrentIndex(TDateForm::CurrentMonth);
        QCOMPARE(form.startDateTime(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
        QCOMPARE(form.endDateTime(), QDateTime(today, QTime(23, 59, 59, 999)));
        QVERIFY(form.btnOk()->isEnabled());
    }

    void anyEditorChangeEnablesSelect_data()
    {
        QTest::addColumn<int>("editor");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(qPrintable(QString("editor %1").arg(i))) << i;
    }
    void anyEditorChangeEnablesSelect()
    {
        QFETCH(int, editor);
        TDateForm form;
        const QList<QDateTimeEdit *> editors{form.deFrom(), form.teFrom(), form.deTo(),
                                             form.teTo()};
        QDateTimeEdit *edit = editors[editor];
        if (editor % 2)
            edit->setTime(QTime(12, 0));
        else
            edit->setDate(edit->date().addDays(-1));
        QVERIFY(form.btnOk()->isEnabled());
    }

    void pickPeriodReturnsTheEditorsWhenConfirmed()
    {
        const QDate from(2025, 11, 3);
        const QDate to(2025, 11, 5);
        int answer = QDialog::Accepted;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TDateForm &>(dialog);
            form.deFrom()->setDate(from);
            form.teFrom()->setTime(QTime(8, 30, 15));
            form.deTo()->setDate(to);
            form.teTo()->setTime(QTime(18, 0));
            return answer;
        });
        QDateTime start(QDate(2000, 1, 1), QTime(1, 0));
        QDateTime end = start;
        QVERIFY(PickPeriod(start, end));
        QCOMPARE(start, QDateTime(from, QTime(8, 30, 15)));
        QCOMPARE(end, QDateTime(to, QTime(18, 0)));

        answer = QDialog::Rejected;
        const QDateTime before = start;
        QVERIFY(!PickPeriod(start, end));
        QCOMPARE(start, before);
    }

    void pickPeriodTodayKeepsTheLastMillisecond()
    {
        Core::ModalHandlerGuard guard([](QDialog &dialog) {
            auto &form = dynamic_cast<TDateForm &>(dialog);
            form.cmbQuick()->setCurrentIndex(TDateForm::SinceYesterday);
            return int(QDialog::Accepted);
        });
        QDateTime start;
        QDateTime end;
        QVERIFY(PickPeriod(start, end));
        QCOMPARE(start.time(), QTime(0, 0));
        QCOMPARE(end.time(), QTime(23, 59, 59, 999));
        QCOMPARE(start.daysTo(end), 1);
    }

    // --- The SQL dialog.

    void editSqlTextAcceptsTheChangeOnYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("yes") << int(TDialogForm::ResultYes) << true;
        QTest::newRow("no") << int(TDialogForm::ResultNo) << false;
        QTest::newRow("closed") << int(TDialogForm::ResultCancel) << false;
    }
    void editSqlTextAcceptsTheChangeOnYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        SqlDialogAnswers answers;
        answers.answer = answer;
        answers.act = [](TSqlEditForm &form) {
            form.Editor()->setCursorPosition(0, 0);
            QTest::keyClicks(form.Editor(), "-- ");
            form.actExit()->trigger();
        };
        Core::ModalHandlerGuard guard(std::ref(answers));
        QString text = "ALTER USER SCOTT ACCOUNT LOCK;";
        QCOMPARE(EditSQLText(text, false), accepted);
        QCOMPARE(answers.questions, QStringList({"Принять изменения?"}));
        QCOMPARE(text, accepted ? QString("-- ALTER USER SCOTT ACCOUNT LOCK;")
                                : QString("ALTER USER SCOTT ACCOUNT LOCK;"));
        QVERIFY(answers.openVisible);
        QVERIFY(!answers.readOnly);
    }

    void editSqlTextWithoutChangesAsksNothing()
    {
        SqlDialogAnswers answers;
        answers.act = [](TSqlEditForm &form) {
            // A change undone leaves the text as it came.
            QTest::keyClicks(form.Editor(), "x");
            form.actUndo()->trigger();
        };
        Core::ModalHandlerGuard guard(std::ref(answers));
        QString text = "SELECT 1 FROM dual";
        QVERIFY(!EditSQLText(text, false));
        QVERIFY(answers.questions.isEmpty());
        QCOMPARE(text, QString("SELECT 1 FROM dual"));
    }

    void readOnlySqlTextHidesOpenAndNeverAsks()
    {
        SqlDialogAnswers answers;
        answers.act = [](TSqlEditForm &form) {
            QTest::keyClicks(form.Editor(), "x");
            form.actPaste()->trigger();
        };
        Core::ModalHandlerGuard guard(std::ref(answers));
        QString text = "CREATE USER X IDENTIFIED BY ***;";
        QVERIFY(!EditSQLText(text, true));
        QVERIFY(!answers.openVisible);
        QVERIFY(answers.readOnly);
        QVERIFY(answers.questions.isEmpty());
        QCOMPARE(text, QString("CREATE USER X IDENTIFIED BY ***;"));
    }

    void showSqlTextDiscardsEdits()
    {
        SqlDialogAnswers answers;
        QString shown;
        answers.act = [&shown](TSqlEditForm &form) {
            shown = form.text();
            QTest::keyClicks(form.Editor(), "x");
        };
        Core::ModalHandlerGuard guard(std::ref(answers));
        ShowSQLText("SELECT * FROM v$session");
        QCOMPARE(shown, QString("SELECT * FROM v$session"));
        QVERIFY(answers.questions.isEmpty());
        QVERIFY(!answers.readOnly);
    }

    void menusHoldTheirItems()
    {
        TSqlEditForm form("SELECT 1 FROM dual", false);
        QCOMPARE(form.windowTitle(), QString("Редактор SQL"));
        const auto texts = [](const QList<QAction *> &actions) {
            QStringList out;
            for (QAction *action : actions)
                out << (action->isSeparator() ? QString("-") : action->text());
            return out;
        };
        QCOMPARE(texts(form.fileMenu()->actions()),
                 QStringList({"Открыть...", "-", "Сохранить как ...", "-", "Выход"}));
        const QStringList edit{"Отменить",   "-",        "Вырезать",
                               "Копировать", "Вставить", "Выделить всё"};
        QCOMPARE(texts(form.editMenu()->actions()), edit);
        QCOMPARE(texts(form.Editor()->actions()), edit);
        QCOMPARE(form.actOpen()->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(form.actUndo()->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(form.actSelectAll()->shortcut(), QKeySequence("Ctrl+A"));
    }

    void openedFileCountsAsAChangeAndSaveWritesTheText()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("lock.sql");
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("ALTER USER HR ACCOUNT LOCK;\n-- блокировка\n");
        }
        const QString saved = dir.filePath("copy");
        QStringList fileDialogs;
        SqlDialogAnswers answers;
        answers.act = [&](TSqlEditForm &form) {
            QVERIFY(form.actOpen()->isVisible());
            form.actOpen()->trigger();
            form.actSaveAs()->trigger();
        };
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
                fileDialogs << files->nameFilters().join(";") + " " + files->defaultSuffix();
                files->selectFile(files->acceptMode() == QFileDialog::AcceptOpen ? script
                                                                                 : saved);
                return int(QDialog::Accepted);
            }
            return answers(dialog);
        });
        QString text = "SELECT 1 FROM dual";
        QVERIFY(EditSQLText(text, false));
        QCOMPARE(text, QString("ALTER USER HR ACCOUNT LOCK;\n-- блокировка\n"));
        QCOMPARE(answers.questions, QStringList({"Принять изменения?"}));
        QCOMPARE(fileDialogs.size(), 2);
        QCOMPARE(fileDialogs.first(), QString("sql (*.sql);Все (*.*) sql"));

        QFile copy(saved + ".sql");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(copy.readAll()), text);
    }

    void cancelledOpenChangesNothing()
    {
        SqlDialogAnswers answers;
        answers.act = [](TSqlEditForm &form) { QVERIFY(!form.openFile()); };
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            if (qobject_cast<QFileDialog *>(&dialog))
                return int(QDialog::Rejected);
            return answers(dialog);
        });
        QString text = "SELECT 1 FROM dual";
        QVERIFY(!EditSQLText(text, false));
        QVERIFY(answers.questions.isEmpty());
    }

    void unreadableFileIsReported()
    {
        MessageBoxRecorder boxes;
        TSqlEditForm form("SELECT 1 FROM dual", false);
        QVERIFY(!form.loadFrom("/nonexistent/folder/x.sql"));
        QVERIFY(!form.saveTo("/nonexistent/folder/x.sql"));
        QCOMPARE(boxes.messages().size(), 2);
        QVERIFY(boxes.messages()[0].startsWith("Ошибка открытия файла /nonexistent/folder/x.sql"));
        QVERIFY(boxes.messages()[1].startsWith("Ошибка записи файла /nonexistent/folder/x.sql"));
        QCOMPARE(form.text(), QString("SELECT 1 FROM dual"));
        QVERIFY(!form.isTextChanged());
    }
};

QTEST_MAIN(TestPickDialogs)
#include "tst_pick_dialogs.moc"
