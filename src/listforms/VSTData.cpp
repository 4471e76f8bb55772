#include "VSTData.h"

namespace ListForms {

TDisplayFormat DisplayFormatOf(const QString &displayFormat)
{
    if (displayFormat.compare(QLatin1String("BYTES"), Qt::CaseInsensitive) == 0)
        return TDisplayFormat::Bytes;
    if (displayFormat.compare(QLatin1String("SECONDS"), Qt::CaseInsensitive) == 0)
        return TDisplayFormat::Seconds;
    return TDisplayFormat::Plain;
}

int VSTDataIndexOf(const TVSTData &data, const QString &name)
{
    for (int i = 0; i < data.Names.size(); ++i) {
        if (data.Names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant VSTGetDataValue(const TVSTData &data, const QString &name)
{
    const int i = VSTDataIndexOf(data, name);
    return i >= 0 && i < data.Values.size() ? data.Values.at(i) : QVariant();
}

QVariant VSTGetOldValue(const TVSTData &data, const QString &name)
{
    const int i = VSTDataIndexOf(data, name);
    return i >= 0 && i < data.OldValues.size() ? data.OldValues.at(i) : QVariant();
}

void VSTSetDataValue(TVSTData &data, const QString &name, const QVariant &value)
{
    const int i = VSTDataIndexOf(data, name);
    if (i >= 0 && i < data.Values.size())
        data.Values[i] = value;
}

void VSTSetDataValueAndOld(TVSTData &data, const QString &name, const QVariant &value)
{
    const int i = VSTDataIndexOf(data, name);
    if (i < 0)
        return;
    if (i < data.Values.size())
        data.Values[i] = value;
    if (i < data.OldValues.size())
        data.OldValues[i] = value;
}

} // namespace ListForms
