// Builds quvinta.db from the catalogue source: checks it, writes the plain SQLite image and the
// encrypted file the program opens.
//   quv_catalog_builder SOURCE_DIR SCHEMA_SQL ENCRYPTED_OUT PLAIN_OUT
#include "CatalogSource.h"

#include "CatalogKey.h"
#include "local/LocalFiles.h"
#include "local/SqliteDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        printError(QStringLiteral("%1: error: cannot write: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        printError(QStringLiteral("usage: quv_catalog_builder SOURCE_DIR SCHEMA_SQL "
                                  "ENCRYPTED_OUT PLAIN_OUT"));
        return 2;
    }
    const QString sourceDir = args[1];
    const QString schemaPath = args[2];

    CatalogTool::Catalog catalog;
    catalog.readFolder(sourceDir);
    catalog.validate();
    if (!catalog.errors().isEmpty()) {
        QVector<CatalogTool::SourceError> errors = catalog.errors();
        std::stable_sort(errors.begin(), errors.end(), [](const auto &a, const auto &b) {
            return std::tie(a.at.file, a.at.line) < std::tie(b.at.file, b.at.line);
        });
        for (const CatalogTool::SourceError &error : std::as_const(errors))
            printError(error.text());
        printError(QStringLiteral("catalogue not built: %1 error(s)").arg(catalog.errors().size()));
        return 1;
    }

    try {
        const QString schema = QString::fromUtf8(Local::readWholeFile(schemaPath));
        Local::SqliteDb db;
        db.open(QStringLiteral(":memory:"), Local::SqliteDb::Mode::ReadWriteCreate);
        catalog.writeTo(db, schema);
        const QByteArray image = db.serialize();
        const QString key = QString::fromUtf8(QUVINTA_CATALOG_KEY_DEFAULT);
        if (!writeFile(args[4], image) ||
            !writeFile(args[3], Local::encryptCatalogImage(image, key)))
            return 1;
    } catch (const std::exception &e) {
        printError(QStringLiteral("error: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}
