#pragma once

#include "../core/CoreFixtures.h"

#include "core/ConnForm.h"
#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/QvConf.h"
#include "local/SqliteDb.h"
#include "oracle/demo/DemoInstances.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Answers every modal window of the console: message boxes with a fixed answer (their texts are
// kept), other dialogs by the steps queued for them, in order. A dialog without a step left is
// rejected and noted, so a test that did not expect it fails instead of hanging.
class ModalScript
{
public:
    using Step = std::function<int(QDialog &dialog)>;

    ModalScript()
        : m_guard([this](QDialog &dialog) { return answer(dialog); })
    {}

    void then(const Step &step) { m_steps.enqueue(step); }
    void setBoxAnswer(int answer) { m_boxAnswer = answer; }

    const QStringList &messages() const { return m_messages; }
    const QStringList &unexpected() const { return m_unexpected; }
    int dialogsShown() const { return m_dialogsShown; }
    int stepsLeft() const { return int(m_steps.size()); }

private:
    int answer(QDialog &dialog)
    {
        if (auto *box = qobject_cast<Core::TDialogForm *>(&dialog)) {
            m_messages << box->message();
            return m_boxAnswer;
        }
        ++m_dialogsShown;
        if (m_steps.isEmpty()) {
            m_unexpected << dialog.windowTitle();
            return QDialog::Rejected;
        }
        return m_steps.dequeue()(dialog);
    }

    QQueue<Step> m_steps;
    int m_boxAnswer = Core::TDialogForm::ResultClose;
    QStringList m_messages;
    QStringList m_unexpected;
    int m_dialogsShown = 0;
    Core::ModalHandlerGuard m_guard;
};

// A program folder with fresh copies of the local databases, the data module and configuration
// store over them, and a fresh demo instance of the given release registered as "T1".
class Console
{
public:
    static inline const QString Server = QStringLiteral("T1");

    explicit Console(const QString &release = QStringLiteral("19.0.0.0.0"))
    {
        Oracle::Demo::registerInstance(Server, m_instanceDir.filePath(QStringLiteral("t1.db")),
                                       release);
        m_dm = std::make_unique<Core::TMainDM>(m_folder.path());
        if (!m_dm->DataModuleCreate())
            qFatal("the local databases of the test folder do not open");
        m_conf = std::make_unique<Core::TQvConf>(*m_dm);
        // Every logon reads v$parameter after connecting, which takes this privilege.
        for (const char *user : {"SCOTT", "HR", "EXPIRED_USER"})
            execute(QStringLiteral("GRANT SELECT ANY DICTIONARY TO ") + QLatin1String(user));
    }

    Core::TMainDM &dm() { return *m_dm; }
    Core::TQvConf &conf() { return *m_conf; }
    QString confPath() const { return m_dm->ConfPath(); }

    static Oracle::ConnectParams params(const QString &user, const QString &password,
                                        Oracle::ConnectMode mode = Oracle::ConnectMode::Normal)
    {
        Oracle::ConnectParams params;
        params.userName = user;
        params.password = password;
        params.server = Server;
        params.mode = mode;
        return params;
    }

    // Connects the main session; whether it is connected (errors go to the test log).
    bool connect(const QString &user, const QString &password,
                 Oracle::ConnectMode mode = Oracle::ConnectMode::Normal, bool savePassword = true)
    {
        m_dm->SavePassword = savePassword;
        try {
            m_dm->ConnectMain(params(user, password, mode));
        } catch (const Oracle::OracleError &e) {
            qWarning("%s", qPrintable(e.text()));
        }
        return m_dm->ucMain() && m_dm->ucMain()->isConnected();
    }

    // Runs SQL on the instance through a session of its own.
    QStringList query(const QString &sql)
    {
        auto session = Oracle::createSession(Server);
        session->connect(params(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
        QStringList rows;
        for (const auto &row : session->query(sql).rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells << value.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    void execute(const QString &sql)
    {
        auto session = Oracle::createSession(Server);
        session->connect(params(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
        session->execute(sql);
    }

    // Rows of the configuration database, read behind the store's back.
    QStringList confRows(const QString &sql, const QVariantList &binds = {})
    {
        Local::SqliteDb db;
        db.open(confPath(), Local::SqliteDb::Mode::ReadOnly);
        Local::Statement statement = db.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            statement.bind(i + 1, binds[i]);
        QStringList rows;
        while (statement.step()) {
            QStringList cells;
            for (int i = 0; i < statement.columnCount(); ++i)
                cells << (statement.isNull(i) ? QStringLiteral("NULL") : statement.textValue(i));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    QString storedProfileValue(const QString &profile, const QString &section, const QString &name)
    {
        return confRows(QStringLiteral("SELECT p.Value FROM Params p JOIN Profiles f"
                                       " ON f.ID = p.ProfilID WHERE f.Name = ?"
                                       " AND p.Section = ? AND p.Name = ?"),
                        {profile, section, name})
            .value(0);
    }

    QStringList logTexts() const
    {
        QStringList texts;
        for (const Core::LogEntry &entry : m_dm->Log().entries())
            texts << entry.text;
        return texts;
    }

private:
    ProgramFolder m_folder;
    QTemporaryDir m_instanceDir;
    std::unique_ptr<Core::TMainDM> m_dm;
    std::unique_ptr<Core::TQvConf> m_conf;
};

// A step that fills the connection dialog like an administrator and presses "Подключиться".
inline ModalScript::Step logOn(const QString &user, const QString &password,
                               const QString &server = Console::Server)
{
    return [=](QDialog &dialog) {
        auto *form = qobject_cast<Core::TConnForm *>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->eUserName()->setText(user);
        form->ePassword()->setText(password);
        form->cmbDatabase()->setEditText(server);
        return form->btnOk()->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}
