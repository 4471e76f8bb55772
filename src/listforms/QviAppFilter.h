#pragma once

#include "FieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ListForms {

class ListQuery;

// One filterable field's condition as the list's filter keeps it between dialogs.
struct TQviAppFilterField
{
    QString Expr;
    TFieldType DataType = ftString;
    QVariant Value;   // text for text and number fields, a date-time for dates
    QString Operator; // the Russian operator text; empty while ignored
    bool Ignored = true;
};
using TQviAppFilterFields = QVector<TQviAppFilterField>;

// The filter of one list form.
struct TQviAppFilter
{
    bool Active = false;
    // PIndex of the chosen preset; -1 none chosen while field conditions exist; 0 nothing at all.
    int PreFilter = 0;
    TQviAppFilterFields Fields;

    TQviAppFilterField *findField(const QString &expr);
};

// A Filters row of the catalogue; PIndex 0 is the condition applied while nothing is chosen.
struct TFilterPreset
{
    int PIndex = 0;
    QString Name;
    QString Condition;
};

// A Fields row offered in the filter dialog.
struct TFilterFieldDef
{
    QString Expr;
    QString DisplayLabel;
    QString DataType; // a data-type name; empty is ftString
};

// What the filter reads from the catalogue for one list form.
struct TFilterCatalog
{
    QVector<TFilterPreset> Presets;  // every Filters row of the form
    QVector<TFilterFieldDef> Fields; // the filterable fields in their order

    // The presets the dialog offers: PIndex above 0, in PIndex order.
    QVector<TFilterPreset> offeredPresets() const;
    // The condition of the row with this PIndex; empty when there is none.
    QString condition(int pindex) const;
};

extern const QString FilterStartMarker; // "/* FILTER START */"
extern const QString FilterEndMarker;   // "/* FILTER END */"

enum class TFilterKind { Text, Number, Date };
TFilterKind FilterKindOf(TFieldType type);
// The operator texts offered for a kind, in the dialog's order.
QStringList FilterOperators(TFilterKind kind);
// "Содержит" -> "LIKE" ...; empty for an unknown text.
QString FilterOperatorSQL(const QString &operatorText);

// Rewrites the query's text between the markers for the preset and the field conditions, with
// the field values as parameters F1, F2, ... (the conditions never hold a typed value).
void ApplyFilter(const TFilterCatalog &catalog, int preFilter, ListQuery &query,
                 const TQviAppFilter &filter);

} // namespace ListForms
