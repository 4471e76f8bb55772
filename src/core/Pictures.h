#pragma once

#include <QIcon>

namespace Core {

// The shared 16-pixel pictures of the navigator, favourites, start menu and profile box, by
// index; -1 and unknown indexes give no picture.
QIcon SharedPicture(int index);

} // namespace Core
