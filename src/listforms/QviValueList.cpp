#include "QviValueList.h"

namespace ListForms {

namespace {
bool sameName(const TQviValueItem &item, const QString &name)
{
    return item.Name.compare(name, Qt::CaseInsensitive) == 0;
}
} // namespace

TQviValueItem &TQviValueList::Add(const QString &name, const QVariant &value)
{
    m_items.push_back({name, value});
    return m_items.back();
}

QVariant TQviValueList::Get(const QString &name) const
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (sameName(*it, name))
            return it->Value;
    }
    return {};
}

void TQviValueList::Set(const QString &name, const QVariant &value)
{
    for (TQviValueItem &item : m_items) {
        if (sameName(item, name))
            item.Value = value;
    }
}

} // namespace ListForms
