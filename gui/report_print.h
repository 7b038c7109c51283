#pragma once
// Prints a retrieved report on a printer (or into a print preview): the
// title and the heading rows on each page, the report's lines paginated to
// the page (page sums of the definition per printed page), bold group and
// total lines, and the page number at the foot of each page.

class QPrinter;
class QWidget;

namespace host::dataview {
class ResultGrid;
}

namespace gui {

// Paints every page; returns the number of pages.
int printReport(const host::dataview::ResultGrid& grid, QPrinter& printer);

// The print preview dialog over the report, from which it can be printed.
void previewReport(const host::dataview::ResultGrid& grid, QWidget* parent);
// The printer dialog, then printing.
void printReportDialog(const host::dataview::ResultGrid& grid, QWidget* parent);

}  // namespace gui
