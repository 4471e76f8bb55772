/*
 * Tests how the message boxes shown by Core's show and ask functions lay out, render text, answer
 * and title themselves. Each test installs a ModalHandlerGuard whose handler is given the box as a
 * QDialog, reads or clicks its widgets and returns an int, which the tests then expect back as the
 * box's answer. The guard lives for the scope of the test that creates it. shapeOf wraps this
 * pattern for the layout tests by copying geometry, visibility and default-button flags into a
 * BoxShape. Data-driven tests pair a _data slot of named columns with a slot that fetches them.
 */
#include "CoreFixtures.h"

#include "core/DialogForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

using Core::TDialogForm;

namespace {

// Snapshot of one box's layout, taken inside the handler while the box still exists, so the
// assertions can run after the box is gone.
struct BoxShape
{
    QRect label;
    QSize client;
    QRect yes;
    QRect no;
    QRect close;
    bool yesVisible = false;
    bool noVisible = false;
    bool closeVisible = false;
    bool noDefault = false;
    bool closeDefault = false;
    // Stays -1 when the handler never saw a TDialogForm, so a kind check fails instead of
    // comparing a default 0.
    int kind = -1;
};

// Shows one message box through the seam and records how it was laid out.
BoxShape shapeOf(void (*show)(const QString &), const QString &message)
{
    BoxShape shape;
    // The lambda captures shape by reference; shape must outlive the guard, which it does because
    // the guard is declared after it.
    Core::ModalHandlerGuard guard([&shape](QDialog &dialog) {
        auto *box = qobject_cast<TDialogForm *>(&dialog);
        // A dialog of another class is answered with 0 and leaves shape at its defaults.
        if (!box)
            return 0;
        shape.label = box->messageLabel()->geometry();
        shape.client = box->clientArea()->size();
        shape.yes = box->yesButton()->geometry();
        shape.no = box->noButton()->geometry();
        shape.close = box->closeButton()->geometry();
        shape.yesVisible = !box->yesButton()->isHidden();
        shape.noVisible = !box->noButton()->isHidden();
        shape.closeVisible = !box->closeButton()->isHidden();
        shape.noDefault = box->noButton()->isDefault();
        shape.closeDefault = box->closeButton()->isDefault();
        shape.kind = int(box->kind());
        // Answering Close ends the box the way its only button would for error, warning and info
        // boxes.
        return int(TDialogForm::ResultClose);
    });
    show(message);
    return shape;
}

// AskYesNo returns the answer, so it cannot be passed as the void function pointer that shapeOf
// takes; this wrapper drops the result.
void askYesNo(const QString &question)
{
    Core::AskYesNo(question);
}

} // namespace

class TestDialogForm : public QObject
{
    Q_OBJECT

private slots:
    void shortMessageKeepsTheDesignPosition()
    {
        const BoxShape shape = shapeOf(&Core::ShowError, QStringLiteral("Ошибка"));
        QCOMPARE(shape.kind, int(TDialogForm::Kind::Error));
        // A short label sits at its design offset of 43 from the left and 9 from the top rather
        // than being recentred.
        QCOMPARE(shape.label.topLeft(), QPoint(43, 9));
        QVERIFY(shape.label.width() < 250 - 43);
        QCOMPARE(shape.client.width(), 250);
        // The button row is 11 below the picture, "Закрыть" at the right edge.
        QVERIFY(shape.closeVisible);
        QVERIFY(!shape.yesVisible && !shape.noVisible);
        QVERIFY(shape.closeDefault);
        // The row starts 11 below whichever is lower, the label's bottom or 32; for a one-line
        // label ending above 32 this gives 43, and the 75×23 Close button then spans 175..249
        // horizontally.
        const int rowTop = std::max(shape.label.bottom() + 1, 32) + 11;
        QCOMPARE(shape.close, QRect(250 - 75, rowTop, 75, 23));
        QCOMPARE(shape.client.height(), rowTop + 23);
    }

    void longMessageWrapsAt450()
    {
        const QString word = QStringLiteral("слово ");
        const BoxShape oneLine = shapeOf(&Core::ShowWarning, QStringLiteral("Предупреждение"));
        // 80 repeats of a six-character word give 480 characters, enough to force several wrapped
        // lines; oneLine gives the single-line height to compare against.
        const BoxShape shape = shapeOf(&Core::ShowWarning, word.repeated(80));
        QCOMPARE(shape.kind, int(TDialogForm::Kind::Warning));
        QCOMPARE(shape.label.width(), 450);
        QCOMPARE(shape.label.left(), 43);
        // Once wrapping, the label moves up to the top edge instead of keeping the offset of 9.
        QCOMPARE(shape.label.top(), 0);
        QVERIFY(shape.label.height() > 3 * oneLine.label.height());
        QCOMPARE(shape.client.width(), 43 + 450);
        // The button row follows the label at the same gap of 11 and keeps Close flush with the
        // right edge at 493.
        QCOMPARE(shape.close.topLeft(), QPoint(43 + 450 - 75, shape.label.bottom() + 1 + 11));
        QCOMPARE(shape.client.height(), shape.close.bottom() + 1);
    }

    void messageJustOverTheLimitStillWraps()
    {
        // One long word: wider than 450, so the label takes the wrapping width even unbroken.
        const BoxShape shape = shapeOf(&Core::ShowInfo, QString(200, QLatin1Char('W')));
        QCOMPARE(shape.kind, int(TDialogForm::Kind::Information));
        QCOMPARE(shape.label.width(), 450);
        QCOMPARE(shape.client.width(), 493);
    }

    void htmlSubsetIsRenderedNotShown()
    {
        QString text;
        Qt::TextFormat format = Qt::PlainText;
        Core::ModalHandlerGuard guard([&text, &format](QDialog &dialog) {
            auto *box = qobject_cast<TDialogForm *>(&dialog);
            text = box->messageLabel()->text();
            format = box->messageLabel()->textFormat();
            // Answering No keeps the question from being taken as confirmed.
            return int(TDialogForm::ResultNo);
        });
        Core::AskYesNo(QStringLiteral("Удалить <font color=red>SCOTT</font> ?"));
        // The console's own font markup must switch the label to rich text and survive into the
        // label unchanged.
        QCOMPARE(format, Qt::RichText);
        QVERIFY(text.contains(QStringLiteral("<font color=red>SCOTT</font>")));
    }

    // What the server or the administrator wrote reaches the box as written; only the
    // console's own markup is rendered.
    void serverAndUserTextsAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString identifier = QStringLiteral("ORA-00904: \"A<B\": invalid identifier");
        const QString plsql = QStringLiteral(
            "ORA-06550: line 1, column 28:\nPLS-00103: Encountered the symbol \"END\" when "
            "expecting one of the following:\n   := . ( @ % ; <an identifier>");
        QTest::newRow("error") << "error" << identifier << identifier;
        QTest::newRow("PL/SQL error") << "error" << plsql << plsql;
        // Raw markup and ampersands in a message must come out literally, so the box has to escape
        // them before they reach a rich-text label.
        QTest::newRow("warning") << "warning" << "a <b>bold</b> & more" << "a <b>bold</b> & more";
        // An entity already written in the message is itself escaped and shows as the five
        // characters, not as "<".
        QTest::newRow("information") << "info" << "x &lt; y" << "x &lt; y";
        // RedName wraps the name in colour markup, escaping it first, so only the colour tag is
        // rendered.
        QTest::newRow("question with a name")
            << "question"
            << QStringLiteral("Подключиться как ") + Core::RedName(QStringLiteral("A<B> & C")) +
                   QStringLiteral(" ?")
            << "Подключиться как A<B> & C ?";
    }
    void serverAndUserTextsAreShownAsWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QString labelText;
        Core::ModalHandlerGuard guard([&labelText](QDialog &dialog) {
            labelText = qobject_cast<TDialogForm *>(&dialog)->messageLabel()->text();
            return int(TDialogForm::ResultClose);
        });
        if (kind == QLatin1String("error"))
            Core::ShowError(message);
        else if (kind == QLatin1String("warning"))
            Core::ShowWarning(message);
        else if (kind == QLatin1String("info"))
            Core::ShowInfo(message);
        else
            Core::AskYesNo(message);
        // Rendering the label text as HTML and reading it back as plain text shows what the user
        // actually sees, independent of how the escaping was spelled.
        QTextDocument rendered;
        rendered.setHtml(labelText);
        QCOMPARE(rendered.toPlainText(), shown);
        // The name of a question keeps its colour.
        if (kind == QLatin1String("question"))
            QVERIFY(labelText.contains(QStringLiteral("<font color=red>A&lt;B&gt; &amp; C</font>")));
    }

    void questionLayout()
    {
        const BoxShape shape = shapeOf(&askYesNo, QStringLiteral("Вы уверены?"));
        QCOMPARE(shape.kind, int(TDialogForm::Kind::Question));
        QVERIFY(shape.yesVisible && shape.noVisible);
        QVERIFY(!shape.closeVisible);
        // Enter answers no.
        QVERIFY(shape.noDefault);
        // No is flush with the right edge and Yes sits 6 pixels to its left on the same row; there
        // is no gap below the buttons.
        QCOMPARE(shape.no.right() + 1, shape.client.width());
        QCOMPARE(shape.yes.right() + 1 + 6, shape.no.left());
        QCOMPARE(shape.yes.top(), shape.no.top());
        QCOMPARE(shape.client.height(), shape.no.bottom() + 1);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        // These are the integers AskYesNo is expected to return for each way of closing the
        // question box.
        QTest::newRow("Да") << "yes" << 6;
        QTest::newRow("Нет") << "no" << 7;
        QTest::newRow("close box or Escape") << "reject" << 2;
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        Core::ModalHandlerGuard guard([&action](QDialog &dialog) {
            auto *box = qobject_cast<TDialogForm *>(&dialog);
            if (action == QLatin1String("yes"))
                box->yesButton()->click();
            else if (action == QLatin1String("no"))
                box->noButton()->click();
            else
                box->reject();
            return box->result();
        });
        QCOMPARE(Core::AskYesNo(QStringLiteral("Продолжить?")), result);
    }

    void boxesHaveTheProgramCaption()
    {
        QString caption;
        Core::ModalHandlerGuard guard([&caption](QDialog &dialog) {
            caption = dialog.windowTitle();
            // Closing through the button keeps the recorded result consistent with a real user's
            // action.
            qobject_cast<TDialogForm *>(&dialog)->closeButton()->click();
            return dialog.result();
        });
        Core::ShowInfo(QStringLiteral("Готово"));
        QCOMPARE(caption, QStringLiteral("Quvinta for Oracle"));
    }

    void recorderSeesEveryBox()
    {
        // The recorder answers every box with ResultYes, so the final AskYesNo returns the same
        // value as a clicked Yes.
        MessageBoxRecorder boxes(TDialogForm::ResultYes);
        Core::ShowError(QStringLiteral("a"));
        Core::ShowWarning(QStringLiteral("b"));
        Core::ShowInfo(QStringLiteral("c"));
        QCOMPARE(Core::AskYesNo(QStringLiteral("d")), 6);
        QCOMPARE(boxes.messages(), QStringList({"a", "b", "c", "d"}));
        // Kinds come back in call order: error, warning, information, then question.
        QCOMPARE(boxes.kinds(), QList<int>({3, 2, 1, 0}));
    }
};

QTEST_MAIN(TestDialogForm)
#include "tst_dialog_form.moc"
