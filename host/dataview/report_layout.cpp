#include "host/dataview/report_layout.h"
#include "host/dataview/flag.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "host/dataview/column_position.h"
#include "host/dataview/computed_kind.h"
#include "host/dataview/crosstab.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/expr/expression.h"
#include "host/expr/format.h"
#include "host/expr/text.h"

namespace host::dataview {

// Makes the detail line of a grid row: the shown columns' values and texts
// (as the window grids show them, a number column with one number of places
// in every line), with a repeated text suppressed against the row before.
class DetailSource {
  public:
    DetailSource(const ResultGrid& grid, std::vector<int> indexes, std::vector<bool> suppress)
        : grid_(grid), indexes_(std::move(indexes)), suppress_(std::move(suppress)) {
        const Definition& def = grid_.definition();
        for (int index : indexes_) {
            formats_.push_back(evenPlaces(grid_, index, shownFormat(grid_, index)));
            std::vector<int> within;
            if (index < grid_.columnCount())
                for (const auto& name : def.columns[static_cast<size_t>(index)].suppressWithin)
                    within.push_back(def.columnIndex(name));
            within_.push_back(std::move(within));
        }
    }

    // Whether column i of `row` may be left out as a repeat of the row before:
    // the columns it is suppressed within hold the same values in both.
    [[nodiscard]] bool withinRepeats(long row, size_t i) const {
        if (row <= 1) return within_[i].empty();
        for (int w : within_[i])
            if (!(grid_.getItem(row, w) == grid_.getItem(row - 1, w))) return false;
        return true;
    }

    [[nodiscard]] ReportLine make(long row, int page, bool fresh) const {
        ReportLine line;
        line.kind = LineKind::Detail;
        line.row = row;
        line.page = page;
        line.cells.resize(indexes_.size());
        for (size_t i = 0; i < indexes_.size(); ++i) {
            ReportCell& cell = line.cells[i];
            cell.value = grid_.getItem(row, indexes_[i]);
            cell.text = text(row, i);
            if (suppress_[i] && !fresh && row > 1 && text(row - 1, i) == cell.text &&
                withinRepeats(row, i))
                cell.suppressed = true;
        }
        return line;
    }

    [[nodiscard]] std::string text(long row, size_t i) const {
        return shownText(grid_, row, indexes_[i], formats_[i]);
    }

  private:
    const ResultGrid& grid_;
    std::vector<int> indexes_;
    std::vector<bool> suppress_;            // suppress repeats of this column
    std::vector<std::string> formats_;      // shownFormat of each column
    std::vector<std::vector<int>> within_;  // columns each is suppressed within
};

ReportLines::ReportLines() = default;
ReportLines::~ReportLines() = default;
ReportLines::ReportLines(ReportLines&&) noexcept = default;
ReportLines& ReportLines::operator=(ReportLines&&) noexcept = default;
ReportLines::ReportLines(const ReportLines&) = default;
ReportLines& ReportLines::operator=(const ReportLines&) = default;

ReportLine ReportLines::operator[](size_t i) const {
    const Entry& e = entries_[i];
    if (e.stored < kFreshDetail) return stored_[e.stored];
    return source_->make(e.row, e.page, e.stored == kFreshDetail);
}

LineKind ReportLines::kind(size_t i) const {
    const Entry& e = entries_[i];
    return e.stored < kFreshDetail ? stored_[e.stored].kind : LineKind::Detail;
}

void ReportLines::push_back(ReportLine line) {
    entries_.push_back(
        {static_cast<uint32_t>(line.row), line.page, static_cast<uint32_t>(stored_.size())});
    stored_.push_back(std::move(line));
}

void ReportLines::pushDetail(long row, int page, bool fresh) {
    entries_.push_back({static_cast<uint32_t>(row), page, fresh ? kFreshDetail : kDetail});
}

void ReportLines::setDetailSource(std::shared_ptr<const DetailSource> source) {
    source_ = std::move(source);
}

ReportLine& ReportLines::stored(size_t i) {
    if (entries_.at(i).stored >= kFreshDetail)
        throw std::logic_error("a detail line made from the grid is not stored");
    return stored_[entries_[i].stored];
}

size_t ReportLines::memoryBytes() const {
    size_t bytes = entries_.capacity() * sizeof(Entry) + stored_.capacity() * sizeof(ReportLine);
    for (const auto& l : stored_) {
        bytes += l.cells.capacity() * sizeof(ReportCell);
        for (const auto& c : l.cells) bytes += c.text.capacity() > 15 ? c.text.capacity() : 0;
    }
    return bytes;
}

namespace {

// The grid's rows with `for page` aggregates narrowed to one page.
class PageRows : public expr::RowContext {
  public:
    PageRows(const ResultGrid& grid, long first, long last)
        : grid_(grid), first_(first), last_(last) {}
    [[nodiscard]] Value column(int index, long row) const override {
        return grid_.column(index, row);
    }
    [[nodiscard]] long rowCount() const override { return grid_.rowCount(); }
    [[nodiscard]] std::pair<long, long> aggregateRows(expr::AggregateRange range, int level,
                                                      long row) const override {
        if (range == expr::AggregateRange::Page) return {first_, last_};
        return grid_.aggregateRows(range, level, row);
    }
    [[nodiscard]] Value displayValue(int index, long row) const override {
        return grid_.displayValue(index, row);
    }
    [[nodiscard]] DateTime now() const override { return grid_.now(); }

  private:
    const ResultGrid& grid_;
    long first_, last_;
};

// A field shown on a group, summary or page line: a computed field or a text object.
struct Placed {
    int position = 0;                        // shown column it lines up under
    bool placed = false;                     // it names or sums that column
    int computed = -1;                       // index of the computed field, -1 for a text
    std::string text;                        // text object's text
    std::shared_ptr<expr::Expression> expr;  // summary and page fields, evaluated here
    std::string format;
};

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
        paged_ = options_.linesPerPage > 0;
        details_ = std::make_shared<DetailSource>(
            grid_, indexes_,
            options_.suppressRepeats ? suppress_ : std::vector<bool>(suppress_.size(), false));
        if (options_.readDetailsFromGrid) layout_.lines.setDetailSource(details_);
        if (paged_) startPage();
        for (long r = 1; r <= n; ++r) {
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
            for (int level = levels; level >= 1; --level) {
                if (r < n && !grid_.isGroupStart(r + 1, level)) break;
                groupLine(LineKind::GroupTrailer, level, r);
            }
        }
        if (!summary_.empty()) {
            ReportLine line = emptyLine(LineKind::Summary, 0, n);
            for (const auto& p : summary_) put(line, p, evaluate(p, PageRows(grid_, 1, n), 1));
            push(std::move(line), options_.countAllLines);
        }
        // A last page without a line of its own (the totals, the last
        // subtotals): the row the page is to begin with instead.
        if (paged_ && page_ > 1 && pageFirst_ == 0 && grid_.rowCount() > 0) {
            const long last = grid_.rowCount();
            keep_ = last >= 2 && last - 1 > previousFirst_ ? last - 1 : last;
        }
        if (paged_) endPage();
        layout_.pages = page_;
        layout_.lines.shrinkToFit();
        return std::move(layout_);
    }

    // After build(): the row before which a page should break so that the
    // last page holds lines with its totals; 0 when it does.
    [[nodiscard]] long keepWithTotals() const { return keep_; }
    // Breaks the page before detail row `row` (one that holds lines).
    void breakBefore(long row) { breakBefore_ = row; }

  private:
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
            numbers_.push_back(numbers);
            if (index < n) {
                const Column& col = def_.columns[static_cast<size_t>(index)];
                c.label = col.label;
                c.format = numbers.empty() ? col.format : numbers;
                c.numeric = col.type.isNumeric() && col.edit.kind != EditKind::DropDown &&
                            col.edit.kind != EditKind::CodeTable &&
                            col.edit.kind != EditKind::Radio;
                suppress_.push_back(col.suppress);
            } else {
                const Computed& f = def_.computed[static_cast<size_t>(index - n)];
                c.label = f.label;
                c.format = numbers.empty() ? f.format : numbers;
                // Without rows its expression says whether it gives
                // figures: the totals stand at their right all the same.
                c.numeric = grid_.rowCount() > 0 ? grid_.getItem(1, index).isNumber()
                                                 : givesNumber(grid_, index);
                suppress_.push_back(false);
            }
            indexes_.push_back(index);
            layout_.columns.push_back(c);
        }
        previous_.assign(layout_.columns.size(), std::nullopt);
    }

    // The shown column a field lines up under; -1 when it names or sums none.
    [[nodiscard]] int positionOf(const std::string& column, const std::string& expression) const {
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
        for (const auto& g : def_.groups) {
            std::vector<Placed> header, trailer;
            for (const auto& name : g.header) header.push_back(placeNamed(name));
            for (const auto& name : g.trailer) trailer.push_back(placeNamed(name));
            headers_.push_back(header);
            trailers_.push_back(trailer);
        }
        for (size_t i = 0; i < def_.computed.size(); ++i) {
            const std::string& band = def_.computed[i].band;
            if (band == "summary")
                summary_.push_back(placeComputed(static_cast<int>(i), true));
            else if (band == "footer")
                footer_.push_back(placeComputed(static_cast<int>(i), true));
        }
        for (const auto& o : def_.objects) {
            if (o.kind != ObjectKind::Text || o.visible == kFlagOff) continue;
            if (o.band == "summary")
                summary_.push_back(placeObject(o));
            else if (o.band == "footer")
                footer_.push_back(placeObject(o));
        }
    }

    [[nodiscard]] Placed placeNamed(const std::string& name) const {
        int c = def_.computedIndex(name);
        if (c >= 0) return placeComputed(c, false);
        for (const auto& o : def_.objects)
            if (expr::text::lower(o.name) == expr::text::lower(name)) return placeObject(o);
        return Placed{};
    }

    [[nodiscard]] Value evaluate(const Placed& p, const expr::RowContext& context, long row) const {
        if (p.computed < 0) return Value(p.text);
        if (!p.expr) return Value();
        return p.expr->evaluate(context, row);
    }

    [[nodiscard]] ReportLine emptyLine(LineKind kind, int level, long row) const {
        ReportLine line;
        line.kind = kind;
        line.level = level;
        line.row = row;
        line.page = page_;
        line.cells.resize(layout_.columns.size());
        return line;
    }

    void put(ReportLine& line, const Placed& p, const Value& value) const {
        if (line.cells.empty()) return;
        ReportCell& cell = line.cells[static_cast<size_t>(p.position)];
        // A total shows in the format of the column it stands under.
        const int under = p.placed ? indexes_[static_cast<size_t>(p.position)] : -1;
        std::string text = p.computed < 0
                               ? p.text
                               : totalTextIn(value, p.format,
                                             under >= 0 ? numbers_[static_cast<size_t>(p.position)]
                                                        : std::string());
        if (cell.text.empty() && cell.value.isNull()) {
            cell.value = value;
            cell.text = text;
        } else {
            cell.text += text;
            cell.value = Value(cell.text);
        }
    }

    void groupLine(LineKind kind, int level, long row) {
        const auto& fields =
            (kind == LineKind::GroupHeader ? headers_ : trailers_)[static_cast<size_t>(level - 1)];
        if (fields.empty()) return;
        ReportLine line = emptyLine(kind, level, row);
        const int n = grid_.columnCount();
        for (const auto& p : fields)
            put(line, p, p.computed < 0 ? Value(p.text) : grid_.getItem(row, n + p.computed));
        line.group = groupValue(level, row);
        push(std::move(line), options_.countAllLines);
    }

    // The shown values of the group's own columns at `row`, joined by a blank.
    [[nodiscard]] std::string groupValue(int level, long row) const {
        std::string out;
        for (const auto& name : def_.groups[static_cast<size_t>(level - 1)].by) {
            const int index = grid_.columnIndex(name);
            if (index < 0) continue;
            const std::string text = shownText(grid_, row, index);
            if (text.empty()) continue;
            if (!out.empty()) out += ' ';
            out += text;
        }
        return out;
    }

    void detailLine(long row) {
        if (paged_ && row == breakBefore_ && lineCount_ > 0) breakPage();
        makeRoom(true);  // a new page shows its first values again
        if (options_.readDetailsFromGrid) {
            if (paged_) {
                if (pageFirst_ == 0) pageFirst_ = row;
                pageLast_ = row;
            }
            ++lineCount_;
            layout_.lines.pushDetail(row, page_, fresh_);
            fresh_ = false;
            return;
        }
        ReportLine line = emptyLine(LineKind::Detail, 0, row);
        for (size_t i = 0; i < indexes_.size(); ++i) {
            ReportCell& cell = line.cells[i];
            cell.value = grid_.getItem(row, indexes_[i]);
            cell.text = details_->text(row, i);
            if (suppress_[i] && options_.suppressRepeats) {
                if (previous_[i] && *previous_[i] == cell.text && details_->withinRepeats(row, i)) {
                    cell.suppressed = true;
                } else {
                    previous_[i] = cell.text;
                }
            }
        }
        push(std::move(line), true);
    }

    void makeRoom(bool counts) {
        if (paged_ && counts && lineCount_ >= options_.linesPerPage) breakPage();
    }

    void push(ReportLine line, bool counts) {
        makeRoom(counts);
        line.page = page_;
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
        pageLast_ = -1;
        resetSuppression();
        layout_.lines.push_back(emptyLine(LineKind::PageHeader, 0, 0));
    }

    void endPage() {
        ReportLine line = emptyLine(LineKind::PageFooter, 0, pageFirst_);
        PageRows context(grid_, pageFirst_ == 0 ? 1 : pageFirst_, pageFirst_ == 0 ? 0 : pageLast_);
        for (const auto& p : footer_)
            put(line, p, evaluate(p, context, pageFirst_ == 0 ? 1 : pageFirst_));
        layout_.lines.push_back(std::move(line));
    }

    void breakPage() {
        endPage();
        ++page_;
        previousFirst_ = pageFirst_;
        startPage();
    }

    const ResultGrid& grid_;
    const Definition& def_;
    LayoutOptions options_;
    ReportLayout layout_;
    std::vector<int> indexes_;  // grid index of each shown column
    std::shared_ptr<DetailSource> details_;
    std::vector<bool> suppress_;
    std::vector<std::string> numbers_;  // numberFormat of each shown column
    std::vector<std::optional<std::string>> previous_;
    std::vector<std::vector<Placed>> headers_, trailers_;
    std::vector<Placed> summary_, footer_;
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

const std::string& ReportCell::shown() const {
    static const std::string kNone;
    return suppressed ? kNone : text;
}

long ReportLayout::detailCount() const {
    long n = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines.kind(i) == LineKind::Detail) ++n;
    return n;
}

ReportLayout buildReportLayout(const ResultGrid& grid, const LayoutOptions& options) {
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
    Builder again(grid, options);
    again.breakBefore(keep);
    return again.build();
}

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
