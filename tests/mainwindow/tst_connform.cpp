/*
 * Tests the connection dialog, the change-password dialog and the functions that log on through
 * them, against the demo instance that Console registers as "T1". Each test builds a fresh
 * Console, so tests share no databases or profiles. Where the code under test opens modal windows,
 * a ModalScript is built before the call. Its queued steps fill or cancel each dialog in the order
 * the dialogs appear, message boxes get its fixed answer, and their texts are collected for the
 * checks. Layout and OK-button tests instead drive a TConnForm directly, by setting widget texts
 * and calling its handlers.
 */
#include "MainWindowFixtures.h"

#include "core/ChangePasswordForm.h"
#include "core/ConnForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using Core::TConnForm;

namespace {

// Bottom edge in the parent's coordinates. For example, y 40 and height 21 give 61; the layout
// tests compare the next widget's top with this value plus a fixed gap.
int bottomOf(const QWidget *widget)
{
    return widget->y() + widget->height();
}

// Step for the change-password dialog: puts the two texts into the new and repeated edits and
// accepts. Any other dialog reaching this step is rejected rather than filled, so a misordered
// script ends that dialog instead of typing into the wrong form.
ModalScript::Step newPassword(const QString &first, const QString &second)
{
    return [=](QDialog &dialog) {
        auto *form = qobject_cast<Core::TChangePassForm *>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->ePassword()->setText(first);
        form->eConfirm()->setText(second);
        return int(QDialog::Accepted);
    };
}

// Step that rejects whatever dialog it receives, as if the user pressed Cancel.
ModalScript::Step cancel()
{
    return [](QDialog &) { return int(QDialog::Rejected); };
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
class TestConnForm : public QObject
{
    Q_OBJECT

private slots:
    void changePasswordAnswers_data();
    void changePasswordAnswers();
    void changePasswordMismatchAsksAgainKeepingTheTexts();
    void changePasswordCancelled();

    void okRule_data();
    void okRule();
    void directLayout();
    void aliasLayout();
    void serverText_data();
    void serverText();
    void passwordOnlyForm();
    void passwordsShowAsAsterisks_data();
    void passwordsShowAsAsterisks();

    void profileFillsTheDialog();
    void editsClearTheProfileSelectionButNotThePassword();
    void choosingAProfileFillsTheDialog();
    void aliasListComesFromTheKnownServers();

    void connectsAndStoresTheProfile();
    void sixFailedAttemptsGiveFalse();
    void cancelGivesFalseAndLeavesTheConnection();
    void expiredPasswordIsChangedThenTheLogonSucceeds();
    void expiredPasswordChangeCancelledEndsTheDialog();
    void passwordDialogLogsOnAsTheUser();
};

// Columns are the two typed texts and the password the function must hand back. The second row
// also expects no mismatch message (see below), so texts differing only in letter case are
// accepted, and the first text is returned. The empty row shows that an empty password is accepted
// too.
void TestConnForm::changePasswordAnswers_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("password");
    QTest::newRow("same texts") << "Secret1"
                                << "Secret1"
                                << "Secret1";
    QTest::newRow("letter case differs: the first is taken") << "Secret1"
                                                             << "SECRET1"
                                                             << "Secret1";
    QTest::newRow("both empty") << ""
                                << ""
                                << "";
}

// The step records the window title before filling the dialog, so the title check covers the
// dialog built for SCOTT. Because result starts as "unchanged", the comparison proves the function
// wrote it. An empty message list proves no mismatch box was shown.
void TestConnForm::changePasswordAnswers()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, password);
    ModalScript script;
    QString title;
    script.then([&](QDialog &dialog) {
        title = dialog.windowTitle();
        return newPassword(first, second)(dialog);
    });
    QString result = QStringLiteral("unchanged");
    QVERIFY(Core::ChangePassword(QStringLiteral("SCOTT"), result));
    QCOMPARE(result, password);
    QCOMPARE(title, QStringLiteral("Смена пароля пользователя SCOTT"));
    QVERIFY(script.messages().isEmpty());
}

// The first answer, "one" and "two", does not match. The function shows a message box, which
// ModalScript closes with its fixed answer and records, and then shows the dialog again. The
// second step reads the edits to prove the earlier texts are still there. It then sets the repeat
// to "ONE", which matches "one" apart from letter case, so the second accept succeeds.
void TestConnForm::changePasswordMismatchAsksAgainKeepingTheTexts()
{
    ModalScript script;
    script.then(newPassword(QStringLiteral("one"), QStringLiteral("two")));
    QString keptFirst, keptSecond;
    script.then([&](QDialog &dialog) {
        // The cast has no check: this step expects the second dialog to be the same
        // change-password form type as the first.
        auto &form = static_cast<Core::TChangePassForm &>(dialog);
        keptFirst = form.ePassword()->text();
        keptSecond = form.eConfirm()->text();
        form.eConfirm()->setText(QStringLiteral("ONE"));
        return int(QDialog::Accepted);
    });
    QString result;
    QVERIFY(Core::ChangePassword(QStringLiteral("SCOTT"), result));
    QCOMPARE(result, QStringLiteral("one"));
    QCOMPARE(script.messages(), QStringList{QStringLiteral("Введённые пароли не совпадают")});
    QCOMPARE(keptFirst, QStringLiteral("one"));
    QCOMPARE(keptSecond, QStringLiteral("two"));
}

// Cancelling gives false and leaves the output string as it was before the call.
void TestConnForm::changePasswordCancelled()
{
    ModalScript script;
    script.then(cancel());
    QString result = QStringLiteral("unchanged");
    QVERIFY(!Core::ChangePassword(QStringLiteral("SCOTT"), result));
    QCOMPARE(result, QStringLiteral("unchanged"));
}

// Columns choose the mode (direct or by alias, then by SID or by service name), the text of every
// edit, and whether OK should end up enabled. The rows show the rule. User and password must not
// be blank, and spaces or tabs count as blank. By alias, the alias must be filled and the direct
// edits are ignored. In direct mode, the server and the edit of the chosen radio button must be
// filled.
void TestConnForm::okRule_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("bySid");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("alias: all filled") << false << true << "SCOTT"
                                       << "tiger"
                                       << "ORCL"
                                       << ""
                                       << ""
                                       << "" << true;
    QTest::newRow("alias: no user") << false << true << ""
                                    << "tiger"
                                    << "ORCL"
                                    << ""
                                    << ""
                                    << "" << false;
    QTest::newRow("alias: blank user") << false << true << "   "
                                       << "tiger"
                                       << "ORCL"
                                       << ""
                                       << ""
                                       << "" << false;
    QTest::newRow("alias: blank password") << false << true << "SCOTT"
                                           << " \t"
                                           << "ORCL"
                                           << ""
                                           << ""
                                           << "" << false;
    QTest::newRow("alias: no alias") << false << true << "SCOTT"
                                     << "tiger"
                                     << ""
                                     << ""
                                     << ""
                                     << "" << false;
    QTest::newRow("alias: direct fields do not count") << false << true << "SCOTT"
                                                       << "tiger"
                                                       << ""
                                                       << "DB1"
                                                       << "ORCL"
                                                       << "ORCL" << false;
    QTest::newRow("direct by SID: all filled") << true << true << "SCOTT"
                                               << "tiger"
                                               << ""
                                               << "DB1"
                                               << "ORCL"
                                               << "" << true;
    // The alias is filled here but counts for nothing in direct mode, and a server of one space is
    // blank, so OK stays disabled.
    QTest::newRow("direct by SID: no server") << true << true << "SCOTT"
                                              << "tiger"
                                              << "ORCL"
                                              << " "
                                              << "ORCL"
                                              << "" << false;
    QTest::newRow("direct by SID: only a service") << true << true << "SCOTT"
                                                   << "tiger"
                                                   << ""
                                                   << "DB1"
                                                   << ""
                                                   << "ORCL" << false;
    QTest::newRow("direct by service: all filled") << true << false << "SCOTT"
                                                   << "tiger"
                                                   << ""
                                                   << "DB1"
                                                   << ""
                                                   << "ORCL" << true;
    QTest::newRow("direct by service: only a SID") << true << false << "SCOTT"
                                                   << "tiger"
                                                   << ""
                                                   << "DB1"
                                                   << "ORCL"
                                                   << "" << false;
    QTest::newRow("direct: blank password") << true << true << "SCOTT"
                                            << ""
                                            << ""
                                            << "DB1"
                                            << "ORCL"
                                            << "ORCL" << false;
}

// QCheckBox::setChecked does not emit clicked(), so chkDirectClick is called by hand to apply the
// mode. The mode and radio button are set before the texts, and the final comparison reads the
// state after every edit has been set.
void TestConnForm::okRule()
{
    QFETCH(bool, direct);
    QFETCH(bool, bySid);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, alias);
    QFETCH(QString, server);
    QFETCH(QString, sid);
    QFETCH(QString, service);
    QFETCH(bool, enabled);

    Console console;
    TConnForm form(TConnForm::Kind::Full);
    // A fresh form has empty edits, so OK starts disabled.
    QVERIFY(!form.btnOk()->isEnabled());
    form.chkDirect()->setChecked(direct);
    form.chkDirectClick();
    (bySid ? form.rbSID() : form.rbService())->setChecked(true);
    form.eUserName()->setText(user);
    form.ePassword()->setText(password);
    form.cmbDatabase()->setEditText(alias);
    form.eServer()->setText(server);
    form.eSID()->setText(sid);
    form.eService()->setText(service);
    QCOMPARE(form.btnOk()->isEnabled(), enabled);
}

// Checks the geometry after switching to direct mode. The alias combo is hidden, the direct
// widgets are shown, and server and port take the combo's row. Each later row starts 6 pixels
// below the previous one. Each radio button sits 1 pixel above its edit. The panel ends 11 pixels
// below the mode combo.
void TestConnForm::directLayout()
{
    Console console;
    TConnForm form(TConnForm::Kind::Full);
    form.chkDirect()->setChecked(true);
    form.chkDirectClick();

    QVERIFY(form.cmbDatabase()->isHidden());
    for (QWidget *widget :
         std::initializer_list<QWidget *>{form.eServer(), form.sePort(), form.rbSID(), form.eSID(),
                                          form.rbService(), form.eService()})
        QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));
    QCOMPARE(form.eServer()->y(), form.cmbDatabase()->y());
    QCOMPARE(form.sePort()->y(), form.cmbDatabase()->y());
    QCOMPARE(form.eSID()->y(), bottomOf(form.sePort()) + 6);
    QCOMPARE(form.eService()->y(), bottomOf(form.eSID()) + 6);
    QCOMPARE(form.rbSID()->y(), form.eSID()->y() - 1);
    QCOMPARE(form.rbService()->y(), form.eService()->y() - 1);
    QCOMPARE(form.cmbMode()->y(), bottomOf(form.eService()) + 6);
    QCOMPARE(form.panel()->height(), bottomOf(form.cmbMode()) + 11);
    // The client area must hold the panel, then the OK button, then an 11-pixel margin.
    QCOMPARE(form.clientArea()->height(), bottomOf(form.panel()) + form.btnOk()->height() + 11);
    // The width must be at least 1.618 times the height. For example, a height of 300 requires a
    // width of at least 485, the integer part of 485.4.
    QVERIFY(form.width() >= int(form.height() * 1.618));
    // The port starts at 1521, and by SID is the default choice, so only the SID edit is open.
    QCOMPARE(form.sePort()->value(), 1521);
    QVERIFY(form.eSID()->isEnabled());
    QVERIFY(!form.eService()->isEnabled());

    // Choosing the service name swaps which edit is open.
    form.rbService()->setChecked(true);
    QVERIFY(!form.eSID()->isEnabled());
    QVERIFY(form.eService()->isEnabled());
}

// The direct-mode height is measured first, inside the lambda, and kept as a const. The form is
// then switched back to alias mode and must come out shorter.
void TestConnForm::aliasLayout()
{
    Console console;
    TConnForm form(TConnForm::Kind::Full);
    const int directHeight = [&] {
        form.chkDirect()->setChecked(true);
        form.chkDirectClick();
        return form.height();
    }();
    form.chkDirect()->setChecked(false);
    form.chkDirectClick();

    QVERIFY(!form.cmbDatabase()->isHidden());
    for (QWidget *widget :
         std::initializer_list<QWidget *>{form.eServer(), form.sePort(), form.rbSID(), form.eSID(),
                                          form.rbService(), form.eService()})
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    // With the direct rows hidden, the mode combo moves up to 6 pixels below the alias combo.
    QCOMPARE(form.cmbMode()->y(), bottomOf(form.cmbDatabase()) + 6);
    QCOMPARE(form.panel()->height(), bottomOf(form.cmbMode()) + 11);
    QVERIFY(form.height() < directHeight);
}

// The server string that the connection parameters must carry. By alias, it is the typed alias
// unchanged. In direct mode, it is host, port and then SID= or SN= with the name, built from the
// direct edits.
void TestConnForm::serverText_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("bySid");
    QTest::addColumn<QString>("expected");
    QTest::newRow("alias as typed") << false << true << "ORCL.WORLD";
    QTest::newRow("direct by SID") << true << true << "DB1:1521:SID=ORCL";
    QTest::newRow("direct by service") << true << false << "DB1:1521:SN=ORCL";
}

// Every row fills all the edits, so each row shows that only the edits of the current mode feed
// params.server. Mode index 1 must map to SysDba.
void TestConnForm::serverText()
{
    QFETCH(bool, direct);
    QFETCH(bool, bySid);
    QFETCH(QString, expected);

    Console console;
    TConnForm form(TConnForm::Kind::Full);
    form.chkDirect()->setChecked(direct);
    form.chkDirectClick();
    (bySid ? form.rbSID() : form.rbService())->setChecked(true);
    form.eUserName()->setText(QStringLiteral("SCOTT"));
    form.ePassword()->setText(QStringLiteral("tiger"));
    form.cmbDatabase()->setEditText(QStringLiteral("ORCL.WORLD"));
    form.eServer()->setText(QStringLiteral("DB1"));
    form.sePort()->setValue(1521);
    form.eSID()->setText(QStringLiteral("ORCL"));
    form.eService()->setText(QStringLiteral("ORCL"));
    form.cmbMode()->setCurrentIndex(1);

    const Oracle::ConnectParams params = form.ConnectParams();
    QCOMPARE(params.server, expected);
    QCOMPARE(params.direct, direct);
    QCOMPARE(params.userName, QStringLiteral("SCOTT"));
    QCOMPARE(params.password, QStringLiteral("tiger"));
    QCOMPARE(params.mode, Oracle::ConnectMode::SysDba);
}

// The password-only kind hides every field except user and password and locks the user edit. Its
// panel starts at the top and ends 11 pixels below the password edit. A filled user alone leaves
// OK disabled, and a password enables it.
void TestConnForm::passwordOnlyForm()
{
    Console console;
    TConnForm form(TConnForm::Kind::PasswordOnly);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             form.cmbProfile(), form.cmbDatabase(), form.eServer(), form.sePort(), form.eSID(),
             form.eService(), form.cmbMode(), form.chkSavePass(), form.chkDirect()})
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    QVERIFY(!form.eUserName()->isEnabled());
    QCOMPARE(form.panel()->y(), 0);
    QCOMPARE(form.panel()->height(), bottomOf(form.ePassword()) + 11);
    QCOMPARE(form.ePassword()->width(), form.eUserName()->width());

    form.eUserName()->setText(QStringLiteral("SCOTT"));
    QVERIFY(!form.btnOk()->isEnabled());
    form.ePassword()->setText(QStringLiteral("tiger"));
    QVERIFY(form.btnOk()->isEnabled());
}

// Each row names which of the four password edits to check.
void TestConnForm::passwordsShowAsAsterisks_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("connection dialog") << "connection";
    QTest::newRow("password dialog") << "password only";
    QTest::newRow("new password") << "new";
    QTest::newRow("repeated password") << "repeated";
}

// All three forms are built in every row, and one edit is picked by its key. The edit shows five
// asterisks for the five letters of "tiger", while text() still returns the real value.
void TestConnForm::passwordsShowAsAsterisks()
{
    QFETCH(QString, edit);
    Console console;
    TConnForm full(TConnForm::Kind::Full);
    TConnForm passwordOnly(TConnForm::Kind::PasswordOnly);
    Core::TChangePassForm change(QStringLiteral("SCOTT"));
    const QHash<QString, QLineEdit *> edits = {
        {QStringLiteral("connection"), full.ePassword()},
        {QStringLiteral("password only"), passwordOnly.ePassword()},
        {QStringLiteral("new"), change.ePassword()},
        {QStringLiteral("repeated"), change.eConfirm()},
    };
    QLineEdit *password = edits.value(edit);
    password->setText(QStringLiteral("tiger"));
    QCOMPARE(password->displayText(), QStringLiteral("*****"));
    QCOMPARE(password->text(), QStringLiteral("tiger"));
}

namespace {

// Stores a profile the way a connection does, with the password saved or not.
void saveProfile(Console &console, const QString &user, const QString &password, bool savePassword)
{
    // Connecting as the user lets SaveProfile store that connection as a profile. Disconnecting
    // afterwards lets the next call connect as another user.
    QVERIFY(console.connect(user, password, Oracle::ConnectMode::Normal, savePassword));
    console.conf().SaveProfile();
    console.dm().ucMain()->disconnect();
}

} // namespace

// Stores two profiles, one with its password and one without. The profile name is set in lower
// case, yet the combo shows the stored upper-case name, so the match ignores letter case.
// FillProfiles returns whether the current profile was found. LoadProfile runs before
// FillFromProfile so that the form reads the chosen profile's values.
void TestConnForm::profileFillsTheDialog()
{
    Console console;
    saveProfile(console, QStringLiteral("SCOTT"), QStringLiteral("tiger"), true);
    saveProfile(console, QStringLiteral("HR"), QStringLiteral("hr"), false);

    console.conf().SetProfileName(QStringLiteral("scott@t1"));
    TConnForm form(TConnForm::Kind::Full);
    QVERIFY(form.FillProfiles());
    QCOMPARE(form.cmbProfile()->count(), 2);
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SCOTT@T1"));
    console.conf().LoadProfile();
    form.FillFromProfile();
    QCOMPARE(form.eUserName()->text(), QStringLiteral("SCOTT"));
    QCOMPARE(form.ePassword()->text(), QStringLiteral("tiger"));
    QCOMPARE(form.cmbDatabase()->currentText(), Console::Server);
    QVERIFY(form.chkSavePass()->isChecked());
    QVERIFY(!form.chkDirect()->isChecked());
    QCOMPARE(form.cmbMode()->currentIndex(), 0);
    // User, password and alias T1 are all filled from the profile, so OK is enabled.
    QVERIFY(form.btnOk()->isEnabled());

    // A profile saved without its password opens with the password empty.
    console.conf().SetProfileName(QStringLiteral("HR@T1"));
    TConnForm other(TConnForm::Kind::Full);
    QVERIFY(other.FillProfiles());
    console.conf().LoadProfile();
    other.FillFromProfile();
    QCOMPARE(other.eUserName()->text(), QStringLiteral("HR"));
    QVERIFY(other.ePassword()->text().isEmpty());
    QVERIFY(!other.chkSavePass()->isChecked());
    // With the password empty, OK stays disabled.
    QVERIFY(!other.btnOk()->isEnabled());

    // A profile name that was never saved selects nothing.
    console.conf().SetProfileName(QStringLiteral("NOBODY@T1"));
    TConnForm none(TConnForm::Kind::Full);
    QVERIFY(!none.FillProfiles());
    QCOMPARE(none.cmbProfile()->currentIndex(), -1);
}

// While the form is filling itself, the profile selection survives. After SetInitialised(true),
// typing into the password keeps the selection, but typing into the user name clears it to -1. The
// typed "x" also shows that the user edit turns input into upper case.
void TestConnForm::editsClearTheProfileSelectionButNotThePassword()
{
    Console console;
    saveProfile(console, QStringLiteral("SCOTT"), QStringLiteral("tiger"), true);
    console.conf().SetProfileName(QStringLiteral("SCOTT@T1"));

    TConnForm form(TConnForm::Kind::Full);
    QVERIFY(form.FillProfiles());
    console.conf().LoadProfile();
    form.FillFromProfile();
    form.chkDirectClick();
    QCOMPARE(form.cmbProfile()->currentIndex(), 0); // the dialog filling itself keeps it
    form.SetInitialised(true);

    QTest::keyClicks(form.ePassword(), QStringLiteral("x"));
    QCOMPARE(form.cmbProfile()->currentIndex(), 0);
    QTest::keyClicks(form.eUserName(), QStringLiteral("x"));
    QCOMPARE(form.cmbProfile()->currentIndex(), -1);
    // Names are typed in upper case.
    QCOMPARE(form.eUserName()->text(), QStringLiteral("SCOTTX"));
}

// The display name is changed directly in the configuration database, so the combo must be
// searched by that text rather than by the profile name. Before the form is built, the current
// profile is SYSTEM@T1. Choosing the SCOTT entry must switch the store's profile and fill the
// edits from it.
void TestConnForm::choosingAProfileFillsTheDialog()
{
    Console console;
    saveProfile(console, QStringLiteral("SCOTT"), QStringLiteral("tiger"), true);
    saveProfile(console, QStringLiteral("SYSTEM"), QStringLiteral("manager"), true);
    console.execute(QStringLiteral("SELECT 1 FROM dual")); // the instance is still usable
    {
        Local::SqliteDb db;
        // The inner braces close this read-write handle before the form reads the same database.
        db.open(console.confPath());
        db.exec(QStringLiteral(
            "UPDATE Profiles SET DisplayName = 'Scott at home' WHERE Name = 'SCOTT@T1'"));
    }
    console.conf().SetProfileName(QStringLiteral("SYSTEM@T1"));

    TConnForm form(TConnForm::Kind::Full);
    QVERIFY(form.FillProfiles());
    form.SetInitialised(true);
    const int scott = form.cmbProfile()->findText(QStringLiteral("Scott at home"));
    QVERIFY(scott >= 0);
    form.cmbProfile()->setCurrentIndex(scott);
    // Setting the index and then calling the handler directly stands for a user's choice in the
    // combo. Afterwards, the selection and the initialised flag must both still be in place.
    form.cmbProfileSelect(scott);
    QCOMPARE(console.conf().ProfileName(), QStringLiteral("SCOTT@T1"));
    QCOMPARE(form.eUserName()->text(), QStringLiteral("SCOTT"));
    QCOMPARE(form.ePassword()->text(), QStringLiteral("tiger"));
    QCOMPARE(form.cmbProfile()->currentIndex(), scott);
    QVERIFY(form.Initialised());
}

// The drop-down handler fills the list from the known servers, including DEMO and T1, and keeps
// the text already typed. A second drop-down leaves the count unchanged, so the entries are not
// added twice.
void TestConnForm::aliasListComesFromTheKnownServers()
{
    Console console;
    TConnForm form(TConnForm::Kind::Full);
    form.cmbDatabase()->setEditText(QStringLiteral("TYPED"));
    form.cmbDatabaseDropDown();
    QVERIFY(form.cmbDatabase()->findText(QStringLiteral("DEMO")) >= 0);
    QVERIFY(form.cmbDatabase()->findText(Console::Server) >= 0);
    QCOMPARE(form.cmbDatabase()->currentText(), QStringLiteral("TYPED"));
    const int count = form.cmbDatabase()->count();
    form.cmbDatabaseDropDown();
    QCOMPARE(form.cmbDatabase()->count(), count);
}

// The step ticks "save password" before logOn fills and accepts the dialog. A successful
// ConnectDialog must set the profile name to user@server and write a log line. After SaveProfile,
// the stored user name is SCOTT and the stored password is not empty.
void TestConnForm::connectsAndStoresTheProfile()
{
    Console console;
    ModalScript script;
    script.then([](QDialog &dialog) {
        auto &form = static_cast<TConnForm &>(dialog);
        form.chkSavePass()->setChecked(true);
        return logOn(QStringLiteral("SCOTT"), QStringLiteral("tiger"))(dialog);
    });
    Core::MainConnection connection;
    QVERIFY(Core::ConnectDialog(connection));
    QVERIFY(connection.isConnected());
    QCOMPARE(console.conf().ProfileName(), QStringLiteral("SCOTT@T1"));
    QVERIFY(console.logTexts().contains(QStringLiteral("Подключение как SCOTT@T1")));
    console.conf().SaveProfile();
    QCOMPARE(console.storedProfileValue(QStringLiteral("SCOTT@T1"), QStringLiteral("Connect"),
                                        QStringLiteral("UserName")),
             QStringLiteral("SCOTT"));
    QVERIFY(!console
                 .storedProfileValue(QStringLiteral("SCOTT@T1"), QStringLiteral("Connect"),
                                     QStringLiteral("Password"))
                 .isEmpty());
}

// Seven steps are queued, but only six dialogs may be shown. ConnectDialog gives up after six
// failed logons, each of which produces one ORA-01017 message box. A seventh dialog would use the
// spare step silently, so the count of 6 is what catches it.
void TestConnForm::sixFailedAttemptsGiveFalse()
{
    Console console;
    ModalScript script;
    for (int i = 0; i < 7; ++i)
        script.then(logOn(QStringLiteral("SCOTT"), QStringLiteral("wrong")));
    Core::MainConnection connection;
    QVERIFY(!Core::ConnectDialog(connection));
    QCOMPARE(script.dialogsShown(), 6);
    QCOMPARE(script.messages().size(), 6);
    for (const QString &message : script.messages())
        QVERIFY2(message.startsWith(QLatin1String("ORA-01017")), qPrintable(message));
    QVERIFY(!connection.isConnected());
}

// The Console connects the main session as SYSTEM first. A MainConnection built afterwards reports
// that session, and cancelling the dialog must return false while leaving it connected as SYSTEM.
void TestConnForm::cancelGivesFalseAndLeavesTheConnection()
{
    Console console;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    ModalScript script;
    script.then(cancel());
    Core::MainConnection connection;
    QVERIFY(!Core::ConnectDialog(connection));
    QVERIFY(connection.isConnected());
    QCOMPARE(connection.params().userName, QStringLiteral("SYSTEM"));
}

// The expected sequence is as follows. A logon with the expired password fails, and its ORA-28001
// box is the only message box. The change-password dialog is titled for EXPIRED_USER. The next
// logon dialog already offers the new password in its password edit, and that logon succeeds. A
// separate SYSTEM session then confirms that the account is OPEN.
void TestConnForm::expiredPasswordIsChangedThenTheLogonSucceeds()
{
    Console console;
    ModalScript script;
    script.then(logOn(QStringLiteral("EXPIRED_USER"), QStringLiteral("expired")));
    QString changeTitle;
    script.then([&](QDialog &dialog) {
        changeTitle = dialog.windowTitle();
        return newPassword(QStringLiteral("renewed1"), QStringLiteral("renewed1"))(dialog);
    });
    QString offered;
    script.then([&](QDialog &dialog) {
        offered = static_cast<TConnForm &>(dialog).ePassword()->text();
        return logOn(QStringLiteral("EXPIRED_USER"), QStringLiteral("renewed1"))(dialog);
    });

    Core::MainConnection connection;
    QVERIFY(Core::ConnectDialog(connection));
    QVERIFY(connection.isConnected());
    QCOMPARE(changeTitle, QStringLiteral("Смена пароля пользователя EXPIRED_USER"));
    QCOMPARE(offered, QStringLiteral("renewed1"));
    QCOMPARE(script.messages().size(), 1);
    QVERIFY(script.messages().first().startsWith(QLatin1String("ORA-28001")));
    QCOMPARE(console.query(QStringLiteral(
                 "SELECT account_status FROM dba_users WHERE username = 'EXPIRED_USER'")),
             QStringList{QStringLiteral("OPEN")});
    // The statement that set the password never reaches the log.
    for (const QString &text : console.logTexts())
        QVERIFY2(!text.contains(QLatin1String("renewed1")), qPrintable(text));
}

// Cancelling the password change ends ConnectDialog with false. Only two dialogs are shown, so the
// third step is never used. The account remains EXPIRED because no password was set.
void TestConnForm::expiredPasswordChangeCancelledEndsTheDialog()
{
    Console console;
    ModalScript script;
    script.then(logOn(QStringLiteral("EXPIRED_USER"), QStringLiteral("expired")));
    script.then(cancel());
    script.then(logOn(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    Core::MainConnection connection;
    QVERIFY(!Core::ConnectDialog(connection));
    QCOMPARE(script.dialogsShown(), 2);
    QCOMPARE(script.stepsLeft(), 1);
    QCOMPARE(console.query(QStringLiteral(
                 "SELECT account_status FROM dba_users WHERE username = 'EXPIRED_USER'")),
             QStringList{QStringLiteral("EXPIRED")});
}

// The SessionConnection starts from SCOTT with an empty password, and the session pointer is
// empty. The first dialog shows SCOTT in a locked user edit, and the wrong password produces one
// message box. The second attempt with "tiger" connects the session, and the main session of the
// data module stays unset.
void TestConnForm::passwordDialogLogsOnAsTheUser()
{
    Console console;
    std::unique_ptr<Oracle::Session> session;
    Core::SessionConnection connection(session,
                                       Console::params(QStringLiteral("SCOTT"), QString()));
    ModalScript script;
    QString shownUser;
    bool userEditable = true;
    script.then([&](QDialog &dialog) {
        auto &form = static_cast<TConnForm &>(dialog);
        shownUser = form.eUserName()->text();
        userEditable = form.eUserName()->isEnabled();
        form.ePassword()->setText(QStringLiteral("wrong"));
        return int(QDialog::Accepted);
    });
    script.then([](QDialog &dialog) {
        static_cast<TConnForm &>(dialog).ePassword()->setText(QStringLiteral("tiger"));
        return int(QDialog::Accepted);
    });
    QVERIFY(Core::PasswordDialog(connection));
    QCOMPARE(shownUser, QStringLiteral("SCOTT"));
    QVERIFY(!userEditable);
    QCOMPARE(script.messages().size(), 1);
    QVERIFY(session && session->isConnected());
    // The main connection is not touched.
    QVERIFY(!console.dm().ucMain());
}

// QTEST_MAIN supplies main(), creating the application object and running the test slots. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConnForm)
#include "tst_connform.moc"
