#pragma once
// The lines of a report layout: group header lines, detail lines, group
// trailer lines, the summary line and page lines, in order. A line is either
// kept as it is or held as its kind, level, grid row and page only and made
// by the layout's line source when it is read, so a report of a million
// lines costs a few bytes a line beyond its grid, and the sums of a group
// are worked out when its trailer is read (a screen reads the lines it
// shows).

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/value/value.h"

namespace host::dataview {

enum class LineKind { PageHeader, GroupHeader, Detail, GroupTrailer, Summary, PageFooter };

struct ReportCell {
    Value value;              // exact value; null when the cell is empty
    std::string text;         // display value, formatted
    bool suppressed = false;  // a repeated value: screens and printers leave it out

    [[nodiscard]] const std::string& shown() const;  // text, or "" when suppressed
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

// What a line held as its kind, level, grid row and page is made of when it
// is read. `fresh`: a detail line that suppresses no repeat against the row
// before (the first line of a group or page).
class LineSource {
  public:
    virtual ~LineSource() = default;
    [[nodiscard]] virtual ReportLine make(LineKind kind, int level, long row, int page,
                                          bool fresh) const = 0;
};

// The lines of a layout, in order. A line is handed out by value: either a copy
// of a stored line or a line made by the source when read.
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
    // A line made by the source when read.
    void pushMade(LineKind kind, int level, long row, int page, bool fresh = false);
    // A detail line of grid row `row`, made when read.
    void pushDetail(long row, int page, bool fresh) {
        pushMade(LineKind::Detail, 0, row, page, fresh);
    }
    void setSource(std::shared_ptr<const LineSource> source);
    void shrinkToFit() { entries_.shrink_to_fit(); }
    // The stored line `i` (a line added by push_back), to change it in place.
    ReportLine& stored(size_t i);
    [[nodiscard]] size_t memoryBytes() const;

  private:
    // 12 bytes a line: a line made when read costs no more. `stored` is an
    // index into stored_, or kMade with the line's kind, level and freshness.
    static constexpr uint32_t kMade = 0x80000000u;
    struct Entry {
        uint32_t row = 0;
        int32_t page = 1;
        uint32_t stored = 0;
    };
    static uint32_t made(LineKind kind, int level, bool fresh);
    std::vector<Entry> entries_;
    std::vector<ReportLine> stored_;
    std::shared_ptr<const LineSource> source_;
};

}  // namespace host::dataview
