#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>

namespace ListForms {

// Gives a bind parameter of a comment query its value; false leaves the object's name.
using CommentBindValue = std::function<bool(const QString &name, QVariant &value)>;

// Runs the administrator's comment query of a property page for one object: every bind
// parameter gets the object's name, unless bindValue gives it another value. The pages are the first column of each row, as text. A
// server error is shown in the comment's own words ("... Вывод комментария будет отключён.")
// and gives false; the caller then turns its comment off.
bool CommentPages(const QString &sql, const QString &objectName, QStringList &pages,
                  const CommentBindValue &bindValue = {});

} // namespace ListForms
