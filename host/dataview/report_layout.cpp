/*
 * Builds the printable layout of a retrieved grid: its shown columns, one heading row of their
 * labels, and the run of page header, group header, detail, group trailer, summary and page footer
 * lines, split into pages when a line count per page is set. A builder walks the grid's rows once.
 * At each row it opens groups from the outermost level that starts there and closes them from the
 * innermost, while it tracks the page's line count, the page's first and last detail rows and the
 * last shown texts used to blank repeats. buildReportLayout runs a second builder when the first
 * leaves a last page with no detail line, breaking that page earlier. Crosstab definitions take a
 * layout of their own.
 */
#include "host/dataview/report_layout.h"

#include "host/dataview/flag.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "host/dataview/column_position.h"
#include "host/dataview/computed_kind.h"
#include "host/dataview/crosstab.h"
#include "host/dataview/report_line_maker.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/expr/expression.h"
#include "host/expr/format.h"
#include "host/expr/text.h"

namespace host::dataview {

namespace {

// Keeps one pass's state in members, and build() moves layout_ out, so each Builder serves a
// single build.
class Builder {
  public:
    Builder(const ResultGrid& grid, const LayoutOptions& options)
        : grid_(grid), def_(grid.definition()), options_(options) {}

    ReportLayout build() {
        layout_.title = def_.title.empty() ? def_.name : def_.title;
        chooseColumns();
        std::vector<HeadingCell> labels;
        for (const auto& c : layout_.columns) labels.push_back({c.label, 1});
        layout_.headings.push_back(labels);
        placeBands();

        const long n = grid_.rowCount();
        const int levels = static_cast<int>(def_.groups.size());
        // Paging is on only for a positive linesPerPage; without it no page header, footer or
        // break is written.
        paged_ = options_.linesPerPage > 0;
        // The suppress flags that chooseColumns gathered, one per shown column, are cleared here
        // when repeats are to be shown, before the line maker is given fields_.
        if (!options_.suppressRepeats) fields_.suppress.assign(fields_.suppress.size(), false);
        maker_ = std::make_shared<LineMaker>(grid_, fields_);
        // With readDetailsFromGrid the line list takes its lines from the maker when they are
        // read, instead of holding them made.
        if (options_.readDetailsFromGrid) layout_.lines.setSource(maker_);
        if (paged_) startPage();
        for (long r = 1; r <= n; ++r) {
            // Headers open at the outermost level that starts at row r, and every deeper level
            // opens with it, since a new outer group starts new inner ones; the break stops after
            // that first level. A group marked newPage breaks only past row 1 and when the page
            // already holds lines.
            for (int level = 1; level <= levels; ++level) {
                if (!grid_.isGroupStart(r, level)) continue;
                if (r > 1 && def_.groups[static_cast<size_t>(level - 1)].newPage && paged_ &&
                    lineCount_ > 0)
                    breakPage();
                resetSuppression();
                for (int l = level; l <= levels; ++l) groupLine(LineKind::GroupHeader, l, r);
                break;
            }
            detailLine(r);
            // Trailers close from the innermost level out; the first level whose group goes on at
            // r+1 ends the walk, since its outer groups go on too, and at the last row every level
            // closes. Example: two levels, row r+1 starts a new level-2 group in the same level-1
            // group: level 2 closes, level 1 stops the walk.
            for (int level = levels; level >= 1; --level) {
                if (r < n && !grid_.isGroupStart(r + 1, level)) break;
                groupLine(LineKind::GroupTrailer, level, r);
            }
        }
        if (!fields_.summary.empty()) pushLine(LineKind::Summary, 0, n);
        // A last page without a line of its own (the totals, the last
        // subtotals): the row the page is to begin with instead.
        if (paged_ && page_ > 1 && pageFirst_ == 0 && grid_.rowCount() > 0) {
            // Example: 40 rows, the page before began at row 21, and the last page holds only
            // totals: keep_ is 39, so the rebuild breaks before row 39 and rows 39 and 40 stand
            // with the totals. With previousFirst_ at 39, keep_ is 40 and only the last row moves,
            // so the page before keeps a line.
            const long last = grid_.rowCount();
            keep_ = last >= 2 && last - 1 > previousFirst_ ? last - 1 : last;
        }
        if (paged_) endPage();
        layout_.pages = page_;
        // The line list is complete here, so spare capacity is released before the layout is moved
        // out.
        layout_.lines.shrinkToFit();
        return std::move(layout_);
    }

    // After build(): the row before which a page should break so that the
    // last page holds lines with its totals; 0 when it does.
    [[nodiscard]] long keepWithTotals() const { return keep_; }
    // Breaks the page before detail row `row` (one that holds lines).
    void breakBefore(long row) { breakBefore_ = row; }

  private:
    // Columns come from the definition's layout list by name (an unknown name gives -1, skipped
    // below), else from the grid's visible columns plus the visible, labelled detail-band computed
    // fields, numbered after the grid's n columns.
    void chooseColumns() {
        const int n = grid_.columnCount();
        std::vector<int> shown;
        if (!def_.layout.empty()) {
            for (const auto& name : def_.layout) shown.push_back(grid_.columnIndex(name));
        } else {
            for (int c = 0; c < n; ++c)
                if (grid_.columnVisible(c, 1)) shown.push_back(c);
            for (size_t i = 0; i < def_.computed.size(); ++i) {
                const Computed& f = def_.computed[i];
                if (f.band == "detail" && !f.label.empty() &&
                    grid_.columnVisible(n + static_cast<int>(i), 1))
                    shown.push_back(n + static_cast<int>(i));
            }
        }
        // A template may have moved columns: they print where it put them.
        shown = orderByX(grid_, std::move(shown));
        for (int index : shown) {
            if (index < 0) continue;
            ReportColumn c;
            c.name = grid_.columnName(index);
            // Exports format numbers the way the screen shows them, one
            // number of places in every line.
            const std::string numbers = evenPlaces(grid_, index, numberFormat(grid_, index));
            // fields_.numbers, suppress and indexes each grow by one entry per shown column, in
            // step with layout_.columns, so position i names the same column in all of them.
            fields_.numbers.push_back(numbers);
            if (index < n) {
                const Column& col = def_.columns[static_cast<size_t>(index)];
                c.label = col.label;
                c.format = numbers.empty() ? col.format : numbers;
                // A number shown through a drop-down, code table or radio edit shows a name, so it
                // counts as a text column; labelledLine can then put a label there.
                c.numeric = col.type.isNumeric() && col.edit.kind != EditKind::DropDown &&
                            col.edit.kind != EditKind::CodeTable &&
                            col.edit.kind != EditKind::Radio;
                fields_.suppress.push_back(col.suppress);
            } else {
                const Computed& f = def_.computed[static_cast<size_t>(index - n)];
                c.label = f.label;
                c.format = numbers.empty() ? f.format : numbers;
                // Without rows its expression says whether it gives
                // figures: the totals stand at their right all the same.
                c.numeric = grid_.rowCount() > 0 ? grid_.getItem(1, index).isNumber()
                                                 : givesNumber(grid_, index);
                fields_.suppress.push_back(false);
            }
            fields_.indexes.push_back(index);
            layout_.columns.push_back(c);
        }
        // One last shown text per column; nullopt after each reset of suppression.
        previous_.assign(layout_.columns.size(), std::nullopt);
    }

    // The shown column a field lines up under; -1 when it names or sums none.
    [[nodiscard]] int positionOf(const std::string& column, const std::string& expression) const {
        // Example: a field with no column whose expression references only one column, say an
        // amount, lines up under that column. Two referenced columns or a failed compile leave no
        // target, and names compare case-insensitively.
        std::string target = column;
        if (target.empty() && !expression.empty()) {
            // An aggregate of one shown column lines up under it.
            if (auto e = expr::Expression::compile(expression, grid_)) {
                auto refs = (*e)->referencedColumns();
                if (refs.size() == 1) target = grid_.columnName(refs.front());
            }
        }
        for (size_t i = 0; i < layout_.columns.size(); ++i)
            if (expr::text::lower(layout_.columns[i].name) == expr::text::lower(target))
                return static_cast<int>(i);
        return -1;
    }

    [[nodiscard]] Placed placeComputed(int index, bool evaluateHere) const {
        const Computed& f = def_.computed[static_cast<size_t>(index)];
        Placed p;
        p.computed = index;
        p.format = f.format;
        setPosition(p, positionOf(f.column, f.expression));
        if (evaluateHere) {
            // Summary and footer fields are compiled here, and a failed compile leaves a null
            // expression; group-line fields are placed without one.
            p.expr = expr::Expression::compile(f.expression, grid_).valueOr(nullptr);
        }
        return p;
    }

    [[nodiscard]] Placed placeObject(const DisplayObject& o) const {
        Placed p;
        p.text = o.text;
        setPosition(p, positionOf(o.column, {}));
        return p;
    }

    // A field that lines up under no column goes to the first.
    static void setPosition(Placed& p, int position) {
        p.placed = position >= 0;
        p.position = p.placed ? position : 0;
    }

    // Where the fields of group lines, the summary and the page footer go.
    void placeBands() {
        // One header list and one trailer list per group in definition order, so the fields of
        // level l stand at index l-1.
        for (const auto& g : def_.groups) {
            std::vector<Placed> header, trailer;
            for (const auto& name : g.header) header.push_back(placeNamed(name));
            for (const auto& name : g.trailer) trailer.push_back(placeNamed(name));
            fields_.headers.push_back(header);
            fields_.trailers.push_back(trailer);
        }
        // The summary and footer take their computed fields first, then their visible text
        // objects.
        for (size_t i = 0; i < def_.computed.size(); ++i) {
            const std::string& band = def_.computed[i].band;
            if (band == "summary")
                fields_.summary.push_back(placeComputed(static_cast<int>(i), true));
            else if (band == "footer")
                fields_.footer.push_back(placeComputed(static_cast<int>(i), true));
        }
        for (const auto& o : def_.objects) {
            if (o.kind != ObjectKind::Text || o.visible == kFlagOff) continue;
            if (o.band == "summary")
                fields_.summary.push_back(placeObject(o));
            else if (o.band == "footer")
                fields_.footer.push_back(placeObject(o));
        }
    }

    // A name is looked up as a computed field first, then as an object, case-insensitively; an
    // unknown name gives a default Placed.
    [[nodiscard]] Placed placeNamed(const std::string& name) const {
        int c = def_.computedIndex(name);
        if (c >= 0) return placeComputed(c, false);
        for (const auto& o : def_.objects)
            if (expr::text::lower(o.name) == expr::text::lower(name)) return placeObject(o);
        return Placed{};
    }

    // A group or summary line: made now, or when it is read.
    void pushLine(LineKind kind, int level, long row) {
        // Group and summary lines count toward a page's limit only under countAllLines; makeRoom
        // runs before the count, so a full page breaks first.
        const bool counts = options_.countAllLines;
        makeRoom(counts);
        if (counts) ++lineCount_;
        if (options_.readDetailsFromGrid)
            layout_.lines.pushMade(kind, level, row, page_);
        else
            layout_.lines.push_back(maker_->make(kind, level, row, page_, false));
    }

    void groupLine(LineKind kind, int level, long row) {
        if (maker_->showsGroupLine(kind, level)) pushLine(kind, level, row);
    }

    void detailLine(long row) {
        // The break asked for by keepWithTotals falls before its row, unless the page holds no
        // line yet.
        if (paged_ && row == breakBefore_ && lineCount_ > 0) breakPage();
        makeRoom(true);  // a new page shows its first values again
        if (options_.readDetailsFromGrid) {
            if (paged_) {
                if (pageFirst_ == 0) pageFirst_ = row;
                pageLast_ = row;
            }
            ++lineCount_;
            // fresh_ goes with the first detail line after a reset of suppression and is then
            // turned off.
            layout_.lines.pushDetail(row, page_, fresh_);
            fresh_ = false;
            return;
        }
        ReportLine line = maker_->emptyLine(LineKind::Detail, 0, row, page_);
        for (size_t i = 0; i < fields_.indexes.size(); ++i) {
            ReportCell& cell = line.cells[i];
            cell.value = grid_.getItem(row, fields_.indexes[i]);
            cell.text = maker_->text(row, i);
            if (fields_.suppress[i]) {
                // A value is blanked only when its text equals the last shown one and the maker
                // allows the repeat at this row; a blanked cell leaves previous_ as it was.
                if (previous_[i] && *previous_[i] == cell.text && maker_->withinRepeats(row, i)) {
                    cell.suppressed = true;
                } else {
                    previous_[i] = cell.text;
                }
            }
        }
        // push runs makeRoom again with the count unchanged since the call above, so no second
        // page break follows.
        push(std::move(line), true);
    }

    void makeRoom(bool counts) {
        // Example: with 30 lines per page, the 31st counted line starts page 2.
        if (paged_ && counts && lineCount_ >= options_.linesPerPage) breakPage();
    }

    void push(ReportLine line, bool counts) {
        makeRoom(counts);
        line.page = page_;
        // The page's first and last detail rows go to its footer when the page ends.
        if (paged_ && line.kind == LineKind::Detail) {
            if (pageFirst_ == 0) pageFirst_ = line.row;
            pageLast_ = line.row;
        }
        if (counts) ++lineCount_;
        layout_.lines.push_back(std::move(line));
    }

    void resetSuppression() {
        previous_.assign(previous_.size(), std::nullopt);
        fresh_ = true;
    }

    void startPage() {
        lineCount_ = 0;
        pageFirst_ = 0;
        // pageFirst_ 0 and pageLast_ -1 mark a page with no detail row yet; the keep-with-totals
        // check in build() reads pageFirst_ 0 that way.
        pageLast_ = -1;
        resetSuppression();
        // Each page opens with a header line, which the exports leave out.
        layout_.lines.push_back(maker_->emptyLine(LineKind::PageHeader, 0, 0, page_));
    }

    void endPage() { layout_.lines.push_back(maker_->footer(pageFirst_, pageLast_, page_)); }

    void breakPage() {
        endPage();
        ++page_;
        // Keeps the finished page's first detail row for the keep-with-totals check.
        previousFirst_ = pageFirst_;
        startPage();
    }

    const ResultGrid& grid_;
    const Definition& def_;
    LayoutOptions options_;
    ReportLayout layout_;
    LineFields fields_;  // the shown columns and the bands' fields
    std::shared_ptr<LineMaker> maker_;
    std::vector<std::optional<std::string>> previous_;
    bool paged_ = false;
    bool fresh_ = true;  // no detail line since the last reset of suppression
    int page_ = 1;
    long lineCount_ = 0;
    long pageFirst_ = 0, pageLast_ = -1;
    long previousFirst_ = 0;  // the first detail row of the page before
    long breakBefore_ = 0;    // a page breaks before this row (keepWithTotals)
    long keep_ = 0;
};

}  // namespace

// Counts detail lines over all pages, leaving out header, trailer, summary and footer lines.
long ReportLayout::detailCount() const {
    long n = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines.kind(i) == LineKind::Detail) ++n;
    return n;
}

ReportLayout buildReportLayout(const ResultGrid& grid, const LayoutOptions& options) {
    // A crosstab takes its own layout; when it cannot be computed, the layout is empty and its
    // title carries the failure message.
    if (grid.definition().crosstab) {
        auto table = computeCrosstab(grid);
        if (table) return crosstabLayout(grid, *table);
        ReportLayout empty;
        empty.title = table.message();
        return empty;
    }
    Builder builder(grid, options);
    ReportLayout layout = builder.build();
    // A last page holding only the totals takes the last lines with them.
    const long keep = builder.keepWithTotals();
    if (keep <= 0) return layout;
    // The second builder repeats the whole pass with the break set, and its own keepWithTotals is
    // not read.
    Builder again(grid, options);
    again.breakBefore(keep);
    return again.build();
}

// Retrieves the child grid of each drop-down column that takes no arguments; children not found or
// with arguments are skipped, and the count holds those whose retrieve() gave zero or more.
int retrieveDropDowns(ResultGrid& grid) {
    int done = 0;
    const Definition& def = grid.definition();
    for (const auto& c : def.columns) {
        if (c.edit.kind != EditKind::DropDown) continue;
        ResultGrid* child = grid.getChild(c.name).valueOr(nullptr);
        if (child && child->definition().arguments.empty() && child->retrieve() >= 0) ++done;
    }
    return done;
}

}  // namespace host::dataview
