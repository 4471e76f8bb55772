#pragma once

class QLineEdit;

namespace Core {

// Makes the edit a password edit that shows every typed character as "*", whatever mask the
// style in use would draw.
void SetPasswordMask(QLineEdit &edit);

} // namespace Core
