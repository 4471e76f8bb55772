#pragma once

#include "core/DialogForm.h"
#include "core/Modal.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A program folder of its own for one test: copies of the built quvinta.db and qviconf.db, and
// an empty per-user folder (APPDATA) so that no real configuration of this machine is touched.
class ProgramFolder
{
public:
    enum Catalogue { Encrypted, Plain, NoCatalogue };

    explicit ProgramFolder(Catalogue catalogue = Encrypted, bool withConfig = true)
    {
        qputenv("APPDATA", m_appData.path().toUtf8());
        qunsetenv("QUVINTA_CATALOG_KEY");
        if (catalogue == Encrypted)
            copyFile(builtFile(QStringLiteral("quvinta.db")), QStringLiteral("quvinta.db"));
        else if (catalogue == Plain)
            copyFile(builtFile(QStringLiteral("quvinta-plain.db")), QStringLiteral("quvinta.db"));
        if (withConfig)
            copyFile(emptyConfig(), QStringLiteral("qviconf.db"));
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString appDataPath() const { return m_appData.path(); }

    void addFile(const QString &name, const QByteArray &content = QByteArray())
    {
        QFile file(filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A qviconf.db in the per-user folder, which then wins over the one beside the program.
    QString addPerUserConfig()
    {
        const QString folder =
            m_appData.filePath(QStringLiteral("Dorvesk Software/Quvinta for Oracle"));
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(QStringLiteral("qviconf.db"));
        QFile::copy(emptyConfig(), target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // The shipped configuration database, untouched by runs of the console in the build tree.
    static QString emptyConfig() { return qEnvironmentVariable("QUVINTA_EMPTY_CONFIG"); }

    static QString builtFile(const QString &name)
    {
        return QDir(qEnvironmentVariable("QUVINTA_RUNTIME_DIR")).filePath(name);
    }

private:
    void copyFile(const QString &source, const QString &target)
    {
        QVERIFY2(QFile::copy(source, filePath(target)), qPrintable(source));
        QFile(filePath(target)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_appData;
};

// Answers every message box with a fixed result and keeps what each said.
class MessageBoxRecorder
{
public:
    explicit MessageBoxRecorder(int answer = Core::TDialogForm::ResultClose)
        : m_guard([this, answer](QDialog &dialog) {
            auto *box = qobject_cast<Core::TDialogForm *>(&dialog);
            m_messages << (box ? box->message() : dialog.windowTitle());
            m_kinds << (box ? int(box->kind()) : -1);
            return answer;
        })
    {}

    const QStringList &messages() const { return m_messages; }
    const QList<int> &kinds() const { return m_kinds; }

private:
    QStringList m_messages;
    QList<int> m_kinds;
    Core::ModalHandlerGuard m_guard;
};
