#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ListForms {

// Edit state of a grid row; editing dialogs build their scripts from it.
enum TVSTRowState { rsUnchanged = 0, rsAdded = 1, rsChanged = 2, rsDeleted = 3 };

// The record behind every grid row. Names is the same implicitly shared list for all rows that
// were filled together, so a big list holds its column names once, not once per row.
// A NULL from the server is an invalid QVariant. OldValues is empty in read-only grids.
struct TVSTData
{
    QStringList Names;
    QVector<QVariant> Values;
    QVector<QVariant> OldValues;
    int State = rsUnchanged;
};

// Lookups by column name, compared without regard to case; the first matching name wins.
int VSTDataIndexOf(const TVSTData &data, const QString &name);
QVariant VSTGetDataValue(const TVSTData &data, const QString &name);
QVariant VSTGetOldValue(const TVSTData &data, const QString &name);
// Both write nothing when no name matches.
void VSTSetDataValue(TVSTData &data, const QString &name, const QVariant &value);
void VSTSetDataValueAndOld(TVSTData &data, const QString &name, const QVariant &value);

enum class TDisplayFormat { Plain, Bytes, Seconds };
// "BYTES" and "SECONDS", compared without regard to case; anything else is plain text.
TDisplayFormat DisplayFormatOf(const QString &displayFormat);

// One grid column as the catalogue defines it, plus the reference width: the width the column
// returns to when auto-fit is off or the grid is empty.
struct TVSTColumn
{
    QString FieldName;
    QString Caption;
    QString Hint;
    int Width = 100;
    bool Visible = true;
    QString DisplayFormat; // "BYTES", "SECONDS", anything else is plain text
    int ReferenceWidth = 100;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

} // namespace ListForms
