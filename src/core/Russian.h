#pragma once

class QCoreApplication;

namespace Core {

// The console speaks Russian on any desktop: Qt's own dialogs (file, print, colour) take Qt's
// Russian translations, and the dates, times and numbers the console formats follow the Russian
// locale ("13.12.2026 05:02:00", "1,18 Мб") whatever the machine's locale is. False when Qt's
// translations are not installed; the dialogs then stay in English.
bool InstallRussian(QCoreApplication &application);

} // namespace Core
