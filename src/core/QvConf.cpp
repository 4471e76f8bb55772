#include "QvConf.h"

#include "DialogForm.h"
#include "Formatters.h"
#include "MainDM.h"

#include <QDir>
#include <QScopeGuard>

#include <optional>

namespace Core {

TQvConf *ConfStore = nullptr;

namespace {

TQvParam *findParam(TQvParams &params, const QString &section, const QString &name)
{
    for (TQvParam &param : params) {
        if (param.Section.compare(section, Qt::CaseInsensitive) == 0 &&
            param.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    }
    return nullptr;
}

const TQvParam *findParam(const TQvParams &params, const QString &section, const QString &name)
{
    return findParam(const_cast<TQvParams &>(params), section, name);
}

void showUnknown(const QString &section, const QString &name)
{
    ShowError(QStringLiteral("Параметр ") + name + QStringLiteral(" (") + section +
              QStringLiteral(") отстутствует"));
}

// The ID of the named profile; -1 when there is none.
qint64 profileIdOf(Local::SqliteDb &conf, const QString &name)
{
    Local::Statement query =
        conf.prepare(QStringLiteral("SELECT ID FROM Profiles WHERE Name = :1"));
    query.bind(1, name);
    return query.step() ? query.intValue(0) : -1;
}

bool isPassword(const TQvParam &param)
{
    return param.Section.compare(QLatin1String("Connect"), Qt::CaseInsensitive) == 0 &&
           param.Name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

} // namespace

TQvConf::TQvConf(TMainDM &dataModule)
    : m_dm(dataModule)
{
    ConfStore = this;
}

TQvConf::~TQvConf()
{
    if (ConfStore == this)
        ConfStore = nullptr;
}

bool TQvConf::ToBool(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return text.toDouble() != 0;
}

QString TQvConf::ToText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QString TQvConf::ProfileNameOfCaption(const QString &caption) const
{
    QString name = caption;
    Local::Statement query = m_dm.ucConf().prepare(
        QStringLiteral("SELECT Name FROM Profiles WHERE DisplayName = :1"));
    query.bind(1, caption);
    while (query.step())
        name = query.textValue(0);
    return name;
}

QVector<ProfileEntry> TQvConf::ProfileList() const
{
    QVector<ProfileEntry> profiles;
    Local::Statement query = m_dm.ucConf().prepare(
        QStringLiteral("SELECT Name, DisplayName FROM Profiles ORDER BY PIndex"));
    while (query.step()) {
        const QString name = query.textValue(0);
        profiles.append({name, IfEmpty(query.textValue(1), name)});
    }
    return profiles;
}

QString TQvConf::ConnectText(const QString &name) const
{
    return ToText(GetValue(QStringLiteral("Connect"), name));
}

QVariant TQvConf::GetValue(const QString &section, const QString &name) const
{
    if (const TQvParam *param = findParam(m_profile, section, name))
        return QVariant(param->Value);
    showUnknown(section, name);
    return QVariant();
}

void TQvConf::SetValue(const QString &section, const QString &name, const QVariant &value)
{
    const QString text = ToText(value);
    bool found = false;
    for (TQvParam &param : m_profile) {
        if (param.Section.compare(section, Qt::CaseInsensitive) != 0 ||
            param.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        param.Value = text;
        if (m_loading)
            param.SavedValue = text;
        else
            param.Modified = param.SavedValue != text;
    }
    if (!found)
        showUnknown(section, name);
}

bool TQvConf::IsModified(const QString &section, const QString &name) const
{
    const TQvParam *param = findParam(m_profile, section, name);
    return param && param->Modified;
}

QVariant TQvConf::GetGlobal(const QString &section, const QString &name) const
{
    if (const TQvParam *param = findParam(m_globals, section, name))
        return QVariant(param->Value);
    return QVariant();
}

void TQvConf::SetGlobal(const QString &section, const QString &name, const QVariant &value)
{
    const QString text = ToText(value);
    for (TQvParam &param : m_globals) {
        if (param.Section.compare(section, Qt::CaseInsensitive) == 0 &&
            param.Name.compare(name, Qt::CaseInsensitive) == 0) {
            param.Value = text;
            param.Modified = param.SavedValue != text;
        }
    }
}

TQvParams TQvConf::readCatalogDefaults(const QString &paramType) const
{
    // The type is one of two fixed letters, written into the text as the catalogue expects.
    Local::Statement query = m_dm.ucApp().prepare(
        QStringLiteral("SELECT Section, Name, Value, "
                       "DataType\n"
                       "  FROM Conf\n"
                       " WHERE ParamType = '%1'")
            .arg(paramType == QLatin1String("B") ? QLatin1String("B") : QLatin1String("P")));
    TQvParams params;
    while (query.step()) {
        TQvParam param;
        param.Section = query.textValue(0);
        param.Name = query.textValue(1);
        param.Value = query.textValue(2);
        param.SavedValue = param.Value;
        param.DataType = query.textValue(3);
        params.push_back(param);
    }
    return params;
}

void TQvConf::LoadProfile()
{
    m_profile = readCatalogDefaults(QStringLiteral("P"));
    {
        m_loading = true;
        const auto endLoading = qScopeGuard([this] { m_loading = false; });
        // The job action log lies in a Logs folder beside the program unless the profile says
        // otherwise.
        const QString logName =
            GetValue(QStringLiteral("Jobs"), QStringLiteral("LogName")).toString();
        SetValue(QStringLiteral("Jobs"), QStringLiteral("LogName"),
                 QDir(m_dm.ProgramDir()).filePath(QStringLiteral("Logs/") + logName));
    }

    Local::SqliteDb &conf = m_dm.ucConf();
    const qint64 profileId = profileIdOf(conf, m_profileName);
    Local::Statement query = conf.prepare(QStringLiteral("SELECT Value\n"
                                                         "  FROM Params\n"
                                                         " WHERE ProfilID = :1 \n"
                                                         "       AND Section = :2\n"
                                                         "       AND Name = :3"));
    for (TQvParam &param : m_profile) {
        query.reset();
        query.bind(1, profileId).bind(2, param.Section).bind(3, param.Name);
        if (query.step()) {
            param.Value = query.textValue(0);
            param.SavedValue = param.Value;
        }
    }

    m_loading = true;
    const auto endLoading = qScopeGuard([this] { m_loading = false; });
    const QString password =
        GetValue(QStringLiteral("Connect"), QStringLiteral("Password")).toString();
    if (!password.isEmpty())
        SetValue(QStringLiteral("Connect"), QStringLiteral("Password"),
                 m_dm.DecryptPassword(password));
}

void TQvConf::SaveProfile()
{
    // Before the first connection there is no profile to write to.
    if (m_profileName.isEmpty())
        return;
    Local::SqliteDb &conf = m_dm.ucConf();
    Local::Transaction transaction(conf);
    qint64 profileId = profileIdOf(conf, m_profileName);
    if (profileId < 0) {
        Local::Statement insert =
            conf.prepare(QStringLiteral("INSERT INTO Profiles (Name) VALUES (:1)"));
        insert.bind(1, m_profileName);
        insert.step();
        profileId = conf.lastInsertRowId();
    }
    storeParams(m_profile, profileId);
    transaction.commit();
    markSaved(m_profile);
}

void TQvConf::LoadGlobals()
{
    m_globals = readCatalogDefaults(QStringLiteral("B"));
    Local::Statement query = m_dm.ucConf().prepare(QStringLiteral("SELECT Section, Name, Value, "
                                                                  "DataType\n"
                                                                  "  FROM Params\n"
                                                                  " WHERE ProfilID IS NULL\n"
                                                                  "       AND Section = :1\n"
                                                                  "       AND Name = :2"));
    for (TQvParam &param : m_globals) {
        query.reset();
        query.bind(1, param.Section).bind(2, param.Name);
        if (query.step()) {
            param.Value = query.textValue(2);
            param.SavedValue = param.Value;
        }
    }

    const auto global = [this](const char *section, const char *name) {
        return GetGlobal(QLatin1String(section), QLatin1String(name));
    };
    if (m_windowHost) {
        WindowSettings settings;
        settings.Left = global("MainForm", "Left").toInt();
        settings.Top = global("MainForm", "Top").toInt();
        settings.Height = global("MainForm", "Height").toInt();
        settings.Width = global("MainForm", "Width").toInt();
        settings.WindowState = global("MainForm", "WindowState").toString();
        settings.NavPanel = ToBool(global("MainForm", "NavPanel"));
        settings.LogPanel = ToBool(global("MainForm", "LogPanel"));
        settings.Tray = ToBool(global("Application", "Tray"));
        settings.ExtendedBorders = ToBool(global("Interface", "ExtendedBorders"));
        settings.Minimizing = ToBool(global("AnimEffects", "Minimizing"));
        m_windowHost->ApplyWindowSettings(settings);
    }
    m_profileName = global("Connect", "Profile").toString();
}

void TQvConf::SaveGlobals()
{
    const auto setGlobal = [this](const char *section, const char *name, const QVariant &value) {
        SetGlobal(QLatin1String(section), QLatin1String(name), value);
    };
    if (m_windowHost) {
        const WindowSettings settings = m_windowHost->TakeWindowSettings();
        // A maximized or minimized window keeps its last normal bounds.
        if (settings.WindowState == QLatin1String("wsNormal")) {
            setGlobal("MainForm", "Left", settings.Left);
            setGlobal("MainForm", "Top", settings.Top);
            setGlobal("MainForm", "Height", settings.Height);
            setGlobal("MainForm", "Width", settings.Width);
        }
        setGlobal("MainForm", "WindowState", settings.WindowState);
        setGlobal("MainForm", "NavPanel", settings.NavPanel);
        setGlobal("MainForm", "LogPanel", settings.LogPanel);
        setGlobal("Application", "Tray", settings.Tray);
        setGlobal("Interface", "ExtendedBorders", settings.ExtendedBorders);
        setGlobal("AnimEffects", "Minimizing", settings.Minimizing);
    }
    setGlobal("Connect", "Profile", m_profileName);

    Local::SqliteDb &conf = m_dm.ucConf();
    Local::Transaction transaction(conf);
    storeParams(m_globals, -1);
    transaction.commit();
    markSaved(m_globals);
}

void TQvConf::markSaved(TQvParams &params)
{
    for (TQvParam &param : params) {
        if (param.Modified) {
            param.SavedValue = param.Value;
            param.Modified = false;
        }
    }
}

void TQvConf::Save()
{
    SaveProfile();
    SaveGlobals();
}

// Writes the modified parameters of a profile (profileId >= 0) or the global ones (-1): an
// existing row is edited, a missing one inserted.
void TQvConf::storeParams(TQvParams &params, qint64 profileId)
{
    Local::SqliteDb &conf = m_dm.ucConf();
    const bool global = profileId < 0;
    Local::Statement find = conf.prepare(
        global ? QStringLiteral("SELECT rowid, Section, Name, Value, DataType\n"
                                "  FROM Params\n"
                                " WHERE ProfilID IS NULL\n"
                                "       AND Section = :1\n"
                                "       AND Name = :2")
               : QStringLiteral("SELECT rowid, ProfilID, Section, Name, Value, DataType\n"
                                "  FROM Params\n"
                                " WHERE ProfilID = :1 \n"
                                "       AND Section = :2\n"
                                "       AND Name = :3"));
    Local::Statement insert =
        conf.prepare(QStringLiteral("INSERT INTO Params (ProfilID, Section, Name, Value, DataType)"
                                    " VALUES (:1, :2, :3, :4, :5)"));
    Local::Statement edit = conf.prepare(
        QStringLiteral("UPDATE Params SET Value = :1, DataType = :2 WHERE rowid = :3"));

    for (const TQvParam &param : std::as_const(params)) {
        if (!param.Modified)
            continue;
        // The saved password is the only value kept encrypted in the database.
        const QString value = !global && isPassword(param) && !param.Value.isEmpty()
                                  ? m_dm.EncryptPassword(param.Value)
                                  : param.Value;
        find.reset();
        if (global)
            find.bind(1, param.Section).bind(2, param.Name);
        else
            find.bind(1, profileId).bind(2, param.Section).bind(3, param.Name);
        if (find.step()) {
            const qint64 rowId = find.intValue(0);
            find.reset();
            edit.reset();
            edit.bind(1, value).bind(2, param.DataType).bind(3, rowId);
            edit.step();
        } else {
            insert.reset();
            insert.bind(1, global ? QVariant() : QVariant(profileId))
                .bind(2, param.Section)
                .bind(3, param.Name)
                .bind(4, value)
                .bind(5, param.DataType);
            insert.step();
        }
    }
}

} // namespace Core
