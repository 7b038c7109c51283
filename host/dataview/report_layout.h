#pragma once
// A report layout: the lines a report screen shows and a printer prints for
// the rows of a retrieved result grid, following its definition - group
// header lines, detail lines with repeated values suppressed, group trailer
// lines with the group aggregates, the summary line with the totals, and,
// when paginated, a page header and a page footer (with `for page` sums) per
// page. A definition with a cross table gives the cross table's lines.
//
// Every cell keeps its exact value next to the text shown, so exports write
// the values and screens the texts.
//
// A layout can hold its lines as grid rows only (LayoutOptions::
// readDetailsFromGrid): each is then made from the grid when it is read, so a
// report of a million lines costs a few bytes a line beyond the grid itself,
// and a screen works out the sums of the groups it shows.

#include <string>
#include <vector>

#include "host/dataview/report_lines.h"

namespace host::dataview {

class ResultGrid;

// A shown column of the report.
struct ReportColumn {
    std::string name;    // the grid column, computed field or cross table value
    std::string label;   // heading text
    std::string format;  // display format ("[general]", "#,##0.00", "yyyy-mm-dd")
    bool numeric = false;
};

// One heading cell spanning `span` columns.
struct HeadingCell {
    std::string text;
    int span = 1;
};

struct ReportLayout {
    std::string title;
    // The line an export writes above the headings: the title and the
    // arguments retrieved with ("库存台账　起始日期：2026-03-01　截止日期：
    // 2026-03-31"); "" writes none (a grid's rows saved as they are).
    std::string caption;
    std::vector<ReportColumn> columns;
    // Heading rows from top to bottom; the last one holds the column labels.
    std::vector<std::vector<HeadingCell>> headings;
    ReportLines lines;
    int pages = 1;

    [[nodiscard]] long detailCount() const;
};

struct LayoutOptions {
    // Lines per page; 0 = one page without page header and footer lines.
    long linesPerPage = 0;
    // false: a page holds linesPerPage detail lines (group and summary lines
    // come on top); true: every body line counts, so a printer's page fits.
    bool countAllLines = false;
    // false: repeated values are kept (exports).
    bool suppressRepeats = true;
    // true: detail, group and summary lines are made from the grid when they
    // are read, instead of being copied into the layout. The grid must then outlive the layout and
    // stay as it is while the layout is used (a report screen, a print run).
    bool readDetailsFromGrid = false;
};

// The layout of the grid's primary rows. Drop-down columns show their child's
// display value when the child has been retrieved (see retrieveDropDowns).
ReportLayout buildReportLayout(const ResultGrid& grid, const LayoutOptions& options = {});

// Retrieves the drop-down child lists of the grid's columns whose child takes
// no arguments, so that reports show names instead of codes. Returns the
// number retrieved: a list that cannot be read leaves its column showing the
// codes, and the report is shown all the same.
int retrieveDropDowns(ResultGrid& grid);

}  // namespace host::dataview
