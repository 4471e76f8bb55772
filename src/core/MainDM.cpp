#include "MainDM.h"

#include "DialogForm.h"
#include "local/LocalFiles.h"

#include <QDir>
#include <QFileInfo>

namespace Core {

TMainDM *MainDM = nullptr;

namespace {

QString openFileError(const QString &fileName)
{
    return QStringLiteral("Ошибка открытия файла ") + fileName;
}

} // namespace

TMainDM::TMainDM(const QString &programDir, const QString &catalogKey)
    : m_programDir(programDir)
    , m_catalogKey(catalogKey)
    , m_codec(Local::codecPasswordOf(catalogKey))
{
    MainDM = this;
}

TMainDM::~TMainDM()
{
    if (MainDM == this)
        MainDM = nullptr;
}

QString TMainDM::CatalogPath() const
{
    return QDir(m_programDir).filePath(QLatin1String(Local::CatalogFileName));
}

bool TMainDM::DataModuleCreate()
{
    const QString catalogPath = CatalogPath();
    const bool plainCatalog =
        QFileInfo::exists(QDir(m_programDir).filePath(QLatin1String(Local::DebugMarkerFileName)));
    if (!QFileInfo::exists(catalogPath)) {
        ShowError(openFileError(QLatin1String(Local::CatalogFileName)));
        return false;
    }
    try {
        const QByteArray bytes = Local::readWholeFile(catalogPath);
        m_app.openImage(plainCatalog ? bytes : Local::decryptCatalogImage(bytes, m_catalogKey));
    } catch (const Local::LocalFileError &e) {
        ShowError(e.message());
        return false;
    } catch (const Local::SqliteError &e) {
        ShowError(openFileError(QLatin1String(Local::CatalogFileName)) + QStringLiteral(": ") +
                  e.text());
        return false;
    }

    m_confPath = Local::configurationPath(m_programDir);
    if (!QFileInfo::exists(m_confPath)) {
        ShowError(openFileError(QFileInfo(m_confPath).fileName()));
        return false;
    }
    return true;
}

Local::SqliteDb &TMainDM::ucConf()
{
    if (!m_conf.isOpen())
        m_conf.open(m_confPath, Local::SqliteDb::Mode::ReadWrite);
    return m_conf;
}

QString TMainDM::TranslateText(const QString &english)
{
    QString result = english;
    Local::Statement query = m_app.prepare(QStringLiteral("SELECT Rus\n"
                                                          "  FROM Strings\n"
                                                          " WHERE Eng = :1"));
    query.bind(1, english);
    while (query.step())
        result = query.textValue(0);
    return result;
}

QString TMainDM::EncryptPassword(const QString &plainText) const
{
    return m_codec.encrypt(plainText);
}

QString TMainDM::DecryptPassword(const QString &cipherText)
{
    if (const std::optional<QString> plain = m_codec.decrypt(cipherText))
        return *plain;
    m_log.AddLog(QStringLiteral("Сохранённый пароль профиля не удалось расшифровать: он записан "
                                "с другим ключом или повреждён. Введите пароль заново."),
                 true);
    return QString();
}

} // namespace Core
