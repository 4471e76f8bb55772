#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace Core {

class TMainDM;

// One configuration parameter. Value is always text: Booleans "True"/"False", integers in
// decimal, the window state by its name ("wsNormal", "wsMinimized", "wsMaximized").
struct TQvParam
{
    QString Name;
    QString Section;
    QString Value;
    QString DataType; // copied from the catalogue and written back unchanged
    // Whether Value differs from SavedValue, the value as loaded or last written. Judged against
    // that, not against the previous assignment, so that assigning a changed value twice still
    // gets it saved.
    bool Modified = false;
    QString SavedValue;
};
using TQvParams = QVector<TQvParam>;

// The main window's settings that the global parameters keep. Bounds are the normal-state
// bounds; WindowState is the enumeration name.
struct WindowSettings
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString WindowState;
    bool NavPanel = true;
    bool LogPanel = true;
    bool Tray = false;
    bool ExtendedBorders = false;
    bool Minimizing = false;
};

// A saved connection profile as the profile boxes list it.
struct ProfileEntry
{
    QString Name;
    QString Caption; // the display name, or the name where the profile has none
};

// Implemented by the main window, so that the store can be used and tested without one.
class WindowSettingsHost
{
public:
    virtual ~WindowSettingsHost() = default;
    // The window's current settings; the window brings its panels and tray icon in line with
    // its commands while answering.
    virtual WindowSettings TakeWindowSettings() = 0;
    virtual void ApplyWindowSettings(const WindowSettings &settings) = 0;
};

// The configuration store: global parameters and those of the current connection profile, by
// section and name (compared without regard to case). The keys and their defaults come from the
// catalogue's Conf table; stored values from qviconf.db. Errors of either database reach the
// caller.
class TQvConf
{
public:
    explicit TQvConf(TMainDM &dataModule);
    ~TQvConf();
    TQvConf(const TQvConf &) = delete;
    TQvConf &operator=(const TQvConf &) = delete;

    void SetWindowHost(WindowSettingsHost *host) { m_windowHost = host; }

    QString ProfileName() const { return m_profileName; }
    void SetProfileName(const QString &name) { m_profileName = name; }
    // The Name of the profile a profile box caption shows: captions are display names, or
    // names where a profile has none.
    QString ProfileNameOfCaption(const QString &caption) const;
    // The saved profiles in their order.
    QVector<ProfileEntry> ProfileList() const;
    // A connection value of the current profile (section "Connect") as text.
    QString ConnectText(const QString &name) const;

    // Per-profile values. An unknown key shows the error box; the read then gives NULL (an
    // invalid QVariant) and the write is dropped.
    QVariant GetValue(const QString &section, const QString &name) const;
    void SetValue(const QString &section, const QString &name, const QVariant &value);
    bool IsModified(const QString &section, const QString &name) const;

    // Global values; unknown keys are silently NULL or ignored.
    QVariant GetGlobal(const QString &section, const QString &name) const;
    void SetGlobal(const QString &section, const QString &name, const QVariant &value);

    // Rebuilds the profile's list from the catalogue defaults and the stored values of the
    // profile named ProfileName (defaults only when it was never saved).
    void LoadProfile();
    // Writes the profile's changed values, creating its Profiles row when needed. The saved
    // password is encrypted on its way into the database; the list keeps it plain.
    void SaveProfile();
    // Reads the global parameters and applies them to the window host.
    void LoadGlobals();
    // Takes the window host's settings and writes the changed global values.
    void SaveGlobals();
    void Save();

    const TQvParams &ProfileParams() const { return m_profile; }
    const TQvParams &GlobalParams() const { return m_globals; }

    // Booleans are read back from their text; "True"/"False" in any case, or a number.
    static bool ToBool(const QVariant &value);
    static QString ToText(const QVariant &value);

private:
    TQvParams readCatalogDefaults(const QString &paramType) const;
    void storeParams(TQvParams &params, qint64 profileId);
    static void markSaved(TQvParams &params);

    TMainDM &m_dm;
    WindowSettingsHost *m_windowHost = nullptr;
    bool m_loading = false;
    QString m_profileName;
    TQvParams m_globals;
    TQvParams m_profile;
};

// The current configuration store; set while one exists.
extern TQvConf *ConfStore;

} // namespace Core
