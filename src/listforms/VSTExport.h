#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ListForms {

class VSTGrid;

// The export formats as the save dialog offers them, 1-based as the dialog's filter index.
enum TExportFormat { efCSV = 1, efHTML = 2, efRTF = 3, efText = 4 };
QStringList VSTExportFilters();

// The list separator of the user's locale: ";" where numbers use a decimal comma, else ",".
QChar ListSeparator();

// The file name the chosen format writes to: CSV, RTF and text force their extension, HTML adds
// ".html" only to a name without any extension.
QString VSTExportFileName(const QString &fileName, int format);

// Shown rows and visible columns in display order, as the grid shows them.
QString VSTContentToText(const VSTGrid &grid, QChar separator);
QString VSTContentToHTML(const VSTGrid &grid);
QString VSTContentToRTF(const VSTGrid &grid);
// A whole export file's bytes, in Windows-1251; name is the HTML page's title.
QByteArray VSTExportContent(const VSTGrid &grid, int format, const QString &name);

// Writes the export file; a failure is shown and answered with false.
bool VSTExportToFile(const VSTGrid &grid, const QString &fileName, int format,
                     const QString &name);
// The save dialog, then the file. name is the default file name and the HTML title.
bool VSTExport(VSTGrid &grid, const QString &name);

} // namespace ListForms
