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
// A layout can hold its detail lines as grid rows only (LayoutOptions::
// readDetailsFromGrid): each is then made from the grid when it is read, so a
// report of a million lines costs a few bytes a line beyond the grid itself.

#include <cstdint>
#include <iterator>
#include <memory>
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

    [[nodiscard]] const std::string& shown() const;  // text, or "" when suppressed
};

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

struct ReportLine {
    LineKind kind = LineKind::Detail;
    int level = 0;  // group level (1 = outermost) of group lines
    long row = 0;   // grid row of a detail line (a group's first / last row for group lines)
    int page = 1;   // page number, from 1
    std::vector<ReportCell> cells;  // one per column
    // Group lines: the shown values of the group's own columns, joined by a
    // blank (总店, or 总店 6910000000017 for a group by warehouse and item).
    std::string group;
};

class DetailSource;

// The lines of a layout, in order. A line is handed out by value: either a copy
// of a stored line or a detail line made from its grid row when read.
class ReportLines {
  public:
    ReportLines();
    ~ReportLines();
    ReportLines(ReportLines&&) noexcept;
    ReportLines& operator=(ReportLines&&) noexcept;
    ReportLines(const ReportLines&);
    ReportLines& operator=(const ReportLines&);

    [[nodiscard]] size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    ReportLine operator[](size_t i) const;
    [[nodiscard]] ReportLine front() const { return (*this)[0]; }
    [[nodiscard]] ReportLine back() const { return (*this)[entries_.size() - 1]; }
    // What a line is, without making it.
    [[nodiscard]] LineKind kind(size_t i) const;
    [[nodiscard]] int page(size_t i) const { return entries_[i].page; }
    [[nodiscard]] long row(size_t i) const { return entries_[i].row; }

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ReportLine;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ReportLine;
        const_iterator(const ReportLines* lines, size_t at) : lines_(lines), at_(at) {}
        ReportLine operator*() const { return (*lines_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

      private:
        const ReportLines* lines_;
        size_t at_;
    };
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, entries_.size()}; }

    // A line kept as it is.
    void push_back(ReportLine line);
    // A detail line of grid row `row`, made when read; `fresh` when no repeat
    // is suppressed against the row before (first line of a group or page).
    void pushDetail(long row, int page, bool fresh);
    void setDetailSource(std::shared_ptr<const DetailSource> source);
    void shrinkToFit() { entries_.shrink_to_fit(); }
    // The stored line `i` (a line added by push_back), to change it in place.
    ReportLine& stored(size_t i);
    [[nodiscard]] size_t memoryBytes() const;

  private:
    // 12 bytes a line: a detail line read from the grid costs no more.
    static constexpr uint32_t kDetail = UINT32_MAX;           // a detail line made when read
    static constexpr uint32_t kFreshDetail = UINT32_MAX - 1;  // the same, suppressing no repeat
    struct Entry {
        uint32_t row = 0;
        int32_t page = 1;
        uint32_t stored = kDetail;  // index into stored_, or kDetail / kFreshDetail
    };
    std::vector<Entry> entries_;
    std::vector<ReportLine> stored_;
    std::shared_ptr<const DetailSource> source_;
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
    // true: detail lines are made from the grid when they are read, instead of
    // being copied into the layout. The grid must then outlive the layout and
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
