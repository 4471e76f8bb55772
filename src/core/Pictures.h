#pragma once

#include <QIcon>
#include <QPixmap>

namespace Core {

// The shared 16-pixel pictures of the navigator, favourites, start menu and profile box, by
// index; -1 and unknown indexes give no picture.
QIcon SharedPicture(int index);

// The same picture drawn at the size asked for, sharp at any size; empty for unknown indexes.
QPixmap DrawSharedPicture(int index, int size);

} // namespace Core
