#include "Cp1251.h"

#include <cstring>

namespace ListForms {

namespace {
// Bytes 0x80..0xBF; 0 marks the one byte (0x98) the code page leaves unassigned.
constexpr char16_t kHighBytes[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};
} // namespace

int Cp1251Byte(char16_t unit)
{
    if (unit < 0x80)
        return unit;
    if (unit >= 0x0410 && unit <= 0x044F) // А..я
        return 0xC0 + (unit - 0x0410);
    for (int i = 0; i < 64; ++i) {
        if (kHighBytes[i] == unit)
            return 0x80 + i;
    }
    return -1;
}

QByteArray ToCp1251(QStringView text)
{
    QByteArray bytes;
    AppendCp1251(bytes, text);
    return bytes;
}

void AppendCp1251(QByteArray &bytes, QStringView text)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    bytes.resize(WriteCp1251(bytes.data() + start, text) - bytes.data());
}

char *WriteCp1251(char *out, QStringView text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Runs of ASCII, most of a list's text, go four units at a time.
        quint64 four = 0;
        while (i + 4 <= size && (std::memcpy(&four, units + i, sizeof four),
                                 (four & 0xFF80FF80FF80FF80ull) == 0)) {
            out[0] = char(units[i]);
            out[1] = char(units[i + 1]);
            out[2] = char(units[i + 2]);
            out[3] = char(units[i + 3]);
            out += 4;
            i += 4;
        }
        if (i == size)
            break;
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *out++ = char(unit);
            continue;
        }
        const int byte = Cp1251Byte(unit);
        *out++ = byte >= 0 ? char(byte) : '?';
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(units[i + 1]))
            ++i; // one "?" for the whole character
    }
    return out;
}

} // namespace ListForms
