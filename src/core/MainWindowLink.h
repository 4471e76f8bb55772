#pragma once

#include <QString>

namespace Core {

// What the data module asks of the main window after every connection. The main window
// implements it; the command-line program and tests may leave it unset.
class MainWindowLink
{
public:
    virtual ~MainWindowLink() = default;

    // Rebuilds the navigator and favourites for the connected server's version.
    virtual void BuildNavigator() = 0;
    // Refills the profile box, selecting the current profile (and, for a profile not yet in the
    // configuration database, adding and saving it).
    virtual void FillProfileBox() = 0;
    // The caption of the profile box's selected item: the profile's display name, or its name.
    virtual QString ProfileCaption() const = 0;
    // Puts the caption into the status bar's third panel and the application title.
    virtual void ShowConnectedProfile(const QString &caption) = 0;
};

} // namespace Core
