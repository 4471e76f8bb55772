#pragma once

#include <QStringList>

namespace ListForms {

// Runs the administrator's comment query of a property page for one object: every bind
// parameter gets the object's name. The pages are the first column of each row, as text. A
// server error is shown in the comment's own words ("... Вывод комментария будет отключён.")
// and gives false; the caller then turns its comment off.
bool CommentPages(const QString &sql, const QString &objectName, QStringList &pages);

} // namespace ListForms
