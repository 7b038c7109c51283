#pragma once
// Prints the rows of a grid on landscape pages so that the columns fit: each
// column as wide as its longest text, numbers and codes never broken across
// lines (only texts with words or Chinese characters, such as names, wrap,
// and only past the width of an item's name and size: "清源沐浴露 720ml"
// stays on one line),
// the type made smaller down to a floor when the page is too narrow, and past
// that floor the columns split into bands printed one after the other, each
// band repeating the leading code columns. Every page carries the heading
// lines, the column headings and its page number; the totals row is bold.

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace gui {

class GridModel;

// What a print run laid out and painted.
struct GridPagePrint {
    int pages = 0;         // 0 when the printer could not be opened
    int bands = 0;         // column bands (1: every column on each page)
    double pointSize = 0;  // the body type
    long rows = 0;         // rows painted over all bands, the totals row included
    // Per band, the model columns it prints, in order.
    std::vector<std::vector<int>> bandColumns;
};

// Follows a print run: each cell painted with its page, its box in the page's
// paint rectangle and the text; each page's heading lines.
struct GridPageObserver {
    std::function<void(int page, int modelRow, int modelColumn, const QRect& box,
                       const QString& text)>
        cell;
    std::function<void(int page, const QStringList& heading)> pageTop;
};

// Paints every page on `printer` (its orientation as set). `heading`: the
// first line is the title, the others follow it in smaller type.
GridPagePrint paintGridPages(const GridModel& model, const QStringList& heading, QPrinter& printer,
                             const GridPageObserver& observer = {});

// The print preview over `printer`, turned to landscape, not yet shown; the
// model must outlive it.
QPrintPreviewDialog* newGridPreview(const GridModel& model, const QStringList& heading,
                                    QPrinter& printer, QWidget* parent);
// The print preview over landscape pages, from which the operator prints.
void previewGridPages(const GridModel& model, const QStringList& heading, QWidget* parent);

}  // namespace gui
