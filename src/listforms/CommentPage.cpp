#include "CommentPage.h"

#include "ListQuery.h"
#include "VSTUtils.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"

namespace ListForms {

bool CommentPages(const QString &sql, const QString &objectName, QStringList &pages,
                  const CommentBindValue &bindValue)
{
    pages.clear();
    Oracle::BindList binds;
    for (const QString &name : SqlBindNames(sql)) {
        QVariant value = objectName;
        if (bindValue)
            bindValue(name, value);
        binds.push_back({name, value});
    }
    try {
        for (const auto &row : Core::MainDM->ucMain()->query(sql, binds).rows)
            pages << VSTValueText(row.value(0));
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(QStringLiteral("При выполнении запроса коментария произошла ошибка: \r\n") +
                        error.text() + QStringLiteral("\r\nВывод ") +
                        QStringLiteral("комментария будет отключён."));
        return false;
    }
    return true;
}

} // namespace ListForms
