#pragma once

#include <QString>

namespace ListForms {

// The data-type names the catalogue uses for parameters and filterable fields.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

// "ftInteger" -> ftInteger, compared exactly; an empty name is ftString, an unknown one
// ftUnknown.
TFieldType FieldTypeFromName(const QString &name);
QString FieldTypeName(TFieldType type);

bool IsIntegerFieldType(TFieldType type);
bool IsFloatFieldType(TFieldType type);
bool IsDateFieldType(TFieldType type);

} // namespace ListForms
