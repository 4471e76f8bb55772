#pragma once

#include <QString>
#include <QVariant>

#include <deque>

namespace ListForms {

struct TQviValueItem
{
    QString Name;
    QVariant Value; // invalid is null
};

// The items in the order they were added; references to them stay valid while items are added.
using TQviValueItems = std::deque<TQviValueItem>;

// Name/value pairs that property dialogs keep beside their controls. Names are compared without
// regard to case and need not be unique.
class TQviValueList
{
public:
    TQviValueItem &Add(const QString &name, const QVariant &value);
    // The value of the last item with that name; null when there is none.
    QVariant Get(const QString &name) const;
    // Sets the value of every item with that name; adds nothing when there is none.
    void Set(const QString &name, const QVariant &value);

    const TQviValueItems &Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    TQviValueItems m_items;
};

} // namespace ListForms
