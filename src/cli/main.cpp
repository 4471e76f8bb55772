// quvinta-cli: runs a script or one query on an Oracle instance through the console's own data
// module, for administrators who script.
//
//     quvinta-cli CONNECT [-f FILE]     the script (standard input without -f); prints the
//                                       operation log as it grows
//     quvinta-cli CONNECT -q "SELECT"   the rows as tab-separated text under a header line
//
// Exit status: 0 when everything ran, 1 when a statement or the query failed, 2 when there was
// no connection, 3 for a wrong command line, an unreadable script or a missing local database.

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/QvConf.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

enum ExitStatus { Success = 0, StatementFailed = 1, NotConnected = 2, UsageError = 3 };

const char connectVariable[] = "QUVINTA_CONNECT";

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Keeps every row on one line and every value in one column.
QString tsvField(const QVariant &value)
{
    QString text = Core::TMainDM::ValueText(value);
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

int runQuery(Core::TMainDM &dataModule, const QString &sql)
{
    Oracle::ResultSet result;
    if (!dataModule.SelectRows(sql, result))
        return StatementFailed;
    QStringList header;
    for (const Oracle::Column &column : std::as_const(result.columns))
        header << tsvField(column.name);
    out() << header.join(QLatin1Char('\t')) << '\n';
    for (const QVector<QVariant> &row : std::as_const(result.rows)) {
        QStringList fields;
        for (const QVariant &value : row)
            fields << tsvField(value);
        out() << fields.join(QLatin1Char('\t')) << '\n';
    }
    out().flush();
    return Success;
}

QStringList scriptLines(const QByteArray &content)
{
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

int runScript(Core::TMainDM &dataModule, const QStringList &lines)
{
    int failures = 0;
    dataModule.ExecScript(lines, failures, false);
    return failures == 0 ? Success : StatementFailed;
}

void printLogEntries(const Core::OperationLog &log, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        const Core::LogEntry &entry = log.entries().at(i);
        out() << entry.stamp << '\t' << entry.text << '\n';
    }
    out().flush();
}

} // namespace

int main(int argc, char *argv[])
{
    // Never shows a window, so it needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The console's name, so that the demo instance is the console's own.
    QApplication::setApplicationName(QStringLiteral("Quvan for Oracle"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Выполняет скрипт или запрос на экземпляре Oracle.\n"
        "CONNECT: ПОЛЬЗОВАТЕЛЬ/ПАРОЛЬ@СЕРВЕР [AS SYSDBA|AS SYSOPER], переводится в верхний "
        "регистр; без аргумента берётся из переменной окружения QUVINTA_CONNECT."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("CONNECT"), QStringLiteral("строка подключения"),
                                 QStringLiteral("[CONNECT]"));
    const QCommandLineOption fileOption(
        QStringLiteral("f"),
        QStringLiteral("файл скрипта; без него скрипт читается со стандартного ввода"),
        QStringLiteral("FILE"));
    const QCommandLineOption queryOption(
        QStringLiteral("q"), QStringLiteral("запрос, строки которого выводятся через табуляцию"),
        QStringLiteral("SQL"));
    parser.addOption(fileOption);
    parser.addOption(queryOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << parser.errorText() << '\n';
        return UsageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    // The environment keeps the password out of the process list.
    const QString connectString =
        positional.isEmpty() ? qEnvironmentVariable(connectVariable) : positional.first();
    if (positional.size() > 1 || connectString.isEmpty() ||
        (parser.isSet(fileOption) && parser.isSet(queryOption))) {
        err() << parser.helpText();
        return UsageError;
    }

    int boxesShown = 0;
    Core::ModalHandlerGuard messageBoxes([&boxesShown](QDialog &dialog) {
        ++boxesShown;
        const auto *box = qobject_cast<Core::TDialogForm *>(&dialog);
        err() << (box ? box->message() : dialog.windowTitle()) << '\n';
        err().flush();
        if (!box)
            return int(QDialog::Rejected);
        // A question is answered "Нет": nobody is there to agree.
        return box->kind() == Core::TDialogForm::Kind::Question
                   ? int(Core::TDialogForm::ResultNo)
                   : int(Core::TDialogForm::ResultClose);
    });

    QStringList lines;
    if (!parser.isSet(queryOption)) {
        QFile script;
        const bool opened =
            parser.isSet(fileOption)
                ? (script.setFileName(parser.value(fileOption)), script.open(QIODevice::ReadOnly))
                : script.open(stdin, QIODevice::ReadOnly);
        if (!opened) {
            err() << QStringLiteral("Ошибка открытия файла ") << script.fileName() << '\n';
            return UsageError;
        }
        lines = scriptLines(script.readAll());
    }

    Core::TMainDM dataModule(QCoreApplication::applicationDirPath());
    if (!dataModule.DataModuleCreate())
        return UsageError;
    Core::TQvConf confStore(dataModule);
    if (!parser.isSet(queryOption)) {
        QObject::connect(
            &dataModule.Log(), &Core::OperationLog::entriesAdded, &dataModule.Log(),
            [&dataModule](int first, int last) { printLogEntries(dataModule.Log(), first, last); });
    }

    const int boxesBeforeConnecting = boxesShown;
    if (!dataModule.ConnectByString(Core::TMainDM::CommandLineConnectString(connectString))) {
        if (boxesShown == boxesBeforeConnecting) {
            err() << QStringLiteral("Строка подключения должна иметь вид "
                                    "ПОЛЬЗОВАТЕЛЬ/ПАРОЛЬ@СЕРВЕР [AS SYSDBA|AS SYSOPER]\n");
        }
        return NotConnected;
    }

    const int status = parser.isSet(queryOption) ? runQuery(dataModule, parser.value(queryOption))
                                                 : runScript(dataModule, lines);
    try {
        dataModule.ucMain()->disconnect();
    } catch (const Oracle::OracleError &error) {
        err() << error.text() << '\n';
    }
    return status;
}
