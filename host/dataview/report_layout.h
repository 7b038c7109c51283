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

#include <string>
#include <vector>

#include "host/value/value.h"

namespace host::dataview {

class ResultGrid;

enum class LineKind { PageHeader, GroupHeader, Detail, GroupTrailer, Summary, PageFooter };

struct ReportCell {
    Value value;              // exact value; null when the cell is empty
    std::string text;         // display value, formatted
    bool suppressed = false;  // a repeated value: screens and printers leave it out

    const std::string& shown() const;  // text, or "" when suppressed
};

// A shown column of the report.
struct ReportColumn {
    std::string name;     // the grid column, computed field or cross table value
    std::string label;    // heading text
    std::string format;   // display format ("[general]", "#,##0.00", "yyyy-mm-dd")
    bool numeric = false;
};

// One heading cell spanning `span` columns.
struct HeadingCell {
    std::string text;
    int span = 1;
};

struct ReportLine {
    LineKind kind = LineKind::Detail;
    int level = 0;   // group level (1 = outermost) of group lines
    long row = 0;    // grid row of a detail line (a group's first / last row for group lines)
    int page = 1;    // page number, from 1
    std::vector<ReportCell> cells;  // one per column
};

struct ReportLayout {
    std::string title;
    std::vector<ReportColumn> columns;
    // Heading rows from top to bottom; the last one holds the column labels.
    std::vector<std::vector<HeadingCell>> headings;
    std::vector<ReportLine> lines;
    int pages = 1;

    long detailCount() const;
};

struct LayoutOptions {
    // Lines per page; 0 = one page without page header and footer lines.
    long linesPerPage = 0;
    // false: a page holds linesPerPage detail lines (group and summary lines
    // come on top); true: every body line counts, so a printer's page fits.
    bool countAllLines = false;
    // false: repeated values are kept (exports).
    bool suppressRepeats = true;
};

// The layout of the grid's primary rows. Drop-down columns show their child's
// display value when the child has been retrieved (see retrieveDropDowns).
ReportLayout buildReportLayout(const ResultGrid& grid, const LayoutOptions& options = {});

// Retrieves the drop-down child lists of the grid's columns whose child takes
// no arguments, so that reports show names instead of codes. Returns the
// number retrieved; `error` holds the first failure.
int retrieveDropDowns(ResultGrid& grid, std::string* error = nullptr);

}  // namespace host::dataview
