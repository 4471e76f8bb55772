#pragma once

class QPrinter;

namespace ListForms {

class VSTGrid;

// Prints the grid's shown rows under its header, page by page; the header repeats on every
// page and the columns shrink together when they are wider than the page.
void VSTPrintTo(const VSTGrid &grid, QPrinter &printer);
// The print dialog, then the print; false when the dialog was cancelled.
bool VSTPrint(VSTGrid &grid);

} // namespace ListForms
