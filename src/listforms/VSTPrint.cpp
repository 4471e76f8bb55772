#include "VSTPrint.h"

#include "TextFormat.h"
#include "VSTGrid.h"

#include "core/Modal.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace ListForms {

namespace {

constexpr double kScreenDpi = 96.0;
constexpr int kIndent = 16;   // per tree level, in screen pixels
constexpr int kPadding = 4;

struct PrintColumn
{
    int column;
    int left;
    int width;
};

int treeLevel(const VSTModel &model, int node)
{
    int level = 0;
    for (int parent = model.nodeParent(node); parent >= 0; parent = model.nodeParent(parent))
        ++level;
    return level;
}

} // namespace

void VSTPrintTo(const VSTGrid &grid, QPrinter &printer)
{
    const Internal::LocalePin pin;
    const VSTModel &model = grid.vstModel();
    const QHeaderView *header = grid.header();
    QVector<PrintColumn> columns;
    int totalWidth = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= model.columns().size() || !model.column(logical).Visible)
            continue;
        const int width = std::max(8, grid.columnWidthOf(logical));
        columns.append({logical, totalWidth, width});
        totalWidth += width;
    }

    QPainter painter(&printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Work in screen pixels, so the printout keeps the grid's proportions.
    double scale = printer.resolution() / kScreenDpi;
    if (totalWidth * scale > page.width() && totalWidth > 0)
        scale = page.width() / totalWidth;
    painter.scale(scale, scale);
    const double pageHeight = page.height() / scale;

    QFont font = grid.font();
    font.setPixelSize(12);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    const int rowHeight = painter.fontMetrics().height() + 2 * kPadding;

    const auto drawRow = [&](double top, bool isHeader, int node) {
        painter.setFont(isHeader ? bold : font);
        for (const PrintColumn &c : columns) {
            const QRectF cell(c.left, top, c.width, rowHeight);
            if (isHeader)
                painter.fillRect(cell, QColor(0xe4, 0xe4, 0xe4));
            painter.setPen(QColor(0xb0, 0xb0, 0xb0));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            QRectF textRect = cell.adjusted(kPadding, 0, -kPadding, 0);
            if (!isHeader && c.column == columns.first().column && model.isTree())
                textRect.setLeft(textRect.left() + kIndent * treeLevel(model, node));
            const QString text = isHeader ? model.column(c.column).Caption
                                          : model.cellText(node, c.column);
            const Qt::Alignment alignment = model.column(c.column).Alignment;
            painter.drawText(textRect, int(alignment | Qt::AlignVCenter),
                             painter.fontMetrics().elidedText(text, Qt::ElideRight,
                                                              int(textRect.width())));
        }
    };

    double y = 0;
    drawRow(y, true, -1);
    y += rowHeight;
    for (int node : model.shownNodes()) {
        if (y + rowHeight > pageHeight) {
            printer.newPage();
            y = 0;
            drawRow(y, true, -1);
            y += rowHeight;
        }
        drawRow(y, false, node);
        y += rowHeight;
    }
}

bool VSTPrint(VSTGrid &grid)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &grid);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return false;
    VSTPrintTo(grid, printer);
    return true;
}

} // namespace ListForms
