#pragma once
// Prints a retrieved report on a printer (or into a print preview): the
// title, the arguments it was retrieved with and the heading rows on each
// page, the report's lines paginated to the page (page sums of the
// definition per printed page), bold group and total lines labelled as the
// exports label them (总店 小计：, 合计：), and "第 n 页 / 共 N 页" at the
// foot of each page. The columns spread over the page's width, each keeping
// a gap beside its text. A report too wide for the page is set in smaller
// type; a text stays inside its column (cut short with "…"), only a group
// or total line's title runs on over the empty cells after it.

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
    // the width of the text as painted, the text (cut short with "…" where
    // it was wider than the box) and where it stands in the box as aligned.
    std::function<void(int page, size_t column, const QRect& box, int width, const QString& text,
                       const QRect& ink)>
        cell;
    // The arguments' line under the title, painted on `page`.
    std::function<void(int page, const QString& text)> subtitle;
};

// Paints every page; `subtitle` (the report's arguments, "起始日期：... ")
// stands under the title of each page.
ReportPrint printReport(const host::dataview::ResultGrid& grid, QPrinter& printer,
                        const PrintObserver& observer = {}, const QString& subtitle = {});

// The print preview dialog over the report, from which it can be printed.
void previewReport(const host::dataview::ResultGrid& grid, QWidget* parent,
                   const QString& subtitle = {});
// The printer dialog, then printing.
void printReportDialog(const host::dataview::ResultGrid& grid, QWidget* parent,
                       const QString& subtitle = {});

}  // namespace gui
