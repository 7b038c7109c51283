#pragma once
// The lines of a report made from its grid: a detail line from its row (the
// shown columns' values and texts, a repeated text suppressed against the
// row before), a group's header and trailer lines from the group's computed
// fields, the summary line and a page's footer from the fields evaluated
// over all rows or the page's. The layout's builder makes its lines through
// it at once, or hands it to the lines to make them when they are read.
// Private to host/dataview.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/report_lines.h"
#include "host/expr/expression.h"

namespace host::dataview {

class ResultGrid;

// A field shown on a group, summary or page line: a computed field or a text object.
struct Placed {
    int position = 0;                        // shown column it lines up under
    bool placed = false;                     // it names or sums that column
    int computed = -1;                       // index of the computed field, -1 for a text
    std::string text;                        // text object's text
    std::shared_ptr<expr::Expression> expr;  // summary and page fields, evaluated here
    std::string format;
};

// The shown columns of a layout and the fields of its bands, as its builder
// chose and placed them.
struct LineFields {
    std::vector<int> indexes;                            // grid index of each shown column
    std::vector<bool> suppress;                          // repeats of the column are left out
    std::vector<std::string> numbers;                    // numberFormat of each shown column
    std::vector<std::vector<Placed>> headers, trailers;  // per group level
    std::vector<Placed> summary, footer;
};

class LineMaker final : public LineSource {
  public:
    LineMaker(const ResultGrid& grid, LineFields fields);

    [[nodiscard]] ReportLine make(LineKind kind, int level, long row, int page,
                                  bool fresh) const override;

    [[nodiscard]] const LineFields& fields() const { return fields_; }
    // The detail line of `row`; `fresh` suppresses no repeat.
    [[nodiscard]] ReportLine detail(long row, int page, bool fresh) const;
    // The text column i shows in `row`.
    [[nodiscard]] std::string text(long row, size_t i) const;
    // Whether column i of `row` may be left out as a repeat of the row before:
    // the columns it is suppressed within hold the same values in both.
    [[nodiscard]] bool withinRepeats(long row, size_t i) const;
    // Whether group `level` shows a line of `kind` (it has fields for it).
    [[nodiscard]] bool showsGroupLine(LineKind kind, int level) const;
    // The header or trailer line of group `level` at `row`.
    [[nodiscard]] ReportLine group(LineKind kind, int level, long row, int page) const;
    // The summary line over all rows (worked out once, at the first read).
    [[nodiscard]] ReportLine summary(int page) const;
    // A page's footer over its rows `first`..`last` (none when first is 0).
    [[nodiscard]] ReportLine footer(long first, long last, int page) const;
    [[nodiscard]] ReportLine emptyLine(LineKind kind, int level, long row, int page) const;

  private:
    void put(ReportLine& line, const Placed& p, const Value& value) const;
    [[nodiscard]] std::string groupValue(int level, long row) const;

    const ResultGrid& grid_;
    LineFields fields_;
    std::vector<std::string> formats_;      // shownFormat of each column
    std::vector<std::vector<int>> within_;  // columns each is suppressed within
    mutable std::optional<ReportLine> summary_;
};

}  // namespace host::dataview
