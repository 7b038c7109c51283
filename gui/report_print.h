#pragma once
// Prints a retrieved report on a printer (or into a print preview): the
// title, the arguments it was retrieved with and the heading rows on each
// page, the report's lines paginated to the page (page sums of the
// definition per printed page), bold group and total lines labelled as the
// exports label them (总店 小计：, 合计：), and "第 n 页 / 共 N 页" at the
// foot of each page. Every text is printed whole, each column as wide as
// its widest text with a gap beside it (print_columns.h): a report too wide
// for the page is set in smaller type down to 7 pt, and past that its
// columns continue on following pages, each repeating the leading columns
// that say what a line is about. A page narrower than the table is spread
// over its width.

#include <QRect>
#include <QString>
#include <cstddef>
#include <functional>

class QPrinter;
class QWidget;

namespace host::dataview {
class ResultGrid;
struct ReportLine;
}  // namespace host::dataview

namespace gui {

// What a print run painted.
struct ReportPrint {
    int pages = 0;   // 0 when the printer could not be opened
    long lines = 0;  // report lines painted: details, group lines, totals, page sums
};

// Follows a print run as it paints.
struct PrintObserver {
    // A report line painted: its index among the layout's lines, its page, and
    // its box in the page's paint rectangle (origin at the rectangle's corner).
    std::function<void(size_t index, int page, const QRect& box,
                       const host::dataview::ReportLine& line)>
        line;
    // The foot of a page painted, with the page number text printed there.
    std::function<void(int page, const QString& text)> pageFoot;
    // A text painted in a cell (headings included): its page, column, box,
    // the width of the text as painted, the text (whole; cut short with "…"
    // only where one text is wider than the page) and where it stands in the
    // box as aligned.
    std::function<void(int page, size_t column, const QRect& box, int width, const QString& text,
                       const QRect& ink)>
        cell;
    // A heading painted (also told as a cell): its page, its heading row
    // (from the top), the first column it stands over in this page's band,
    // and its box.
    std::function<void(int page, size_t row, size_t column, const QRect& box)> heading;
    // The arguments' line under the title, painted on `page`.
    std::function<void(int page, const QString& text)> subtitle;
};

// Paints every page; `subtitle` (the report's arguments, "起始日期：... ")
// stands under the title of each page.
ReportPrint printReport(const host::dataview::ResultGrid& grid, QPrinter& printer,
                        const PrintObserver& observer = {}, const QString& subtitle = {});

// Sets `printer` up for the report: its page upright when the columns fit
// its width in the largest type, else turned across; `documentName` (the
// title and the period, as the exports are named: "库存台账_2026-03-01至
// 2026-03-31") names the print job and, where there is no printer but a
// file, the file offered in the current folder (NAME.pdf).
void setUpReportPrinter(const host::dataview::ResultGrid& grid, QPrinter& printer,
                        const QString& documentName);

// The print preview dialog over the report, from which it can be printed.
void previewReport(const host::dataview::ResultGrid& grid, QWidget* parent,
                   const QString& subtitle = {}, const QString& documentName = {});
// The printer dialog, then printing.
void printReportDialog(const host::dataview::ResultGrid& grid, QWidget* parent,
                       const QString& subtitle = {}, const QString& documentName = {});

}  // namespace gui
