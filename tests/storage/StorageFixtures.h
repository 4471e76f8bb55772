#pragma once

#include "../monitoring/MonitoringFixtures.h"

#include "core/DialogForm.h"
#include "storage/StorTSForm.h"

#include <QAbstractButton>

// The console connected as SYSTEM to a fresh demo instance with the storage forms' openers
// installed next to the others.
class StorageConsole : public MonitoringConsole
{
public:
    explicit StorageConsole(const QString &release = QStringLiteral("19.0.0.0.0"))
        : MonitoringConsole(release)
    {
        Storage::RegisterStorageForms(main());
    }

    // The statements the log holds after the given count, without the errors' lines.
    QStringList statementsSince(int count) const
    {
        QStringList statements;
        for (const QString &line : logSince(count)) {
            if (!line.startsWith(QLatin1String("ORA-")))
                statements << line;
        }
        return statements;
    }

    QString value(const QString &sql) { return query(sql).value(0); }
};

// Selects exactly the rows whose column holds the values, the first one focused.
inline void selectRows(ListForms::VSTGrid &grid, const QString &column, const QStringList &values)
{
    selectSids(grid, values, column);
}

// Clicks a button of a dialog shown through the modal seam and answers what the dialog ended
// with.
inline int clickIn(QDialog &dialog, QAbstractButton *button)
{
    button->click();
    return dialog.result();
}
