#pragma once

#include <QByteArray>
#include <QStringView>

namespace ListForms {

// The Windows-1251 byte of a UTF-16 code unit, or -1 when the code page has none.
int Cp1251Byte(char16_t unit);
// Text as Windows-1251 bytes; characters the code page lacks become "?".
QByteArray ToCp1251(QStringView text);
void AppendCp1251(QByteArray &out, QStringView text);
// Writes the text's bytes at out, which has room for one byte per UTF-16 unit; returns the end.
char *WriteCp1251(char *out, QStringView text);

} // namespace ListForms
