/*
 * Works out where each detail column and computed field stands from left to right. A position set
 * through modify() wins when it parses. Otherwise the design position is the sum of the design
 * widths of the detail items ahead of it in the design order. orderByX stable-sorts a list of grid
 * indexes by those positions.
 */
#include "host/dataview/column_position.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

// Positions are layout units: anything past a million is a typing slip, and
// keeping them small keeps the sums below far from overflow.
constexpr long kFarthest = 1'000'000;

// A width of zero or below counts as kNominalColumnWidth, so widths 0 and 40 give 100 and 40.
long designWidth(int width) {
    return width > 0 ? width : kNominalColumnWidth;
}

// Looks up the lower-cased column name plus ".x", so a column "Qty" reads "qty.x"; null for a
// negative index or when nothing was set.
const std::string* movedX(const ResultGrid& grid, int index) {
    if (index < 0) return nullptr;
    return grid.modifiedProperty(asciiLower(grid.columnName(index)) + ".x");
}

}  // namespace

// The leading '+' is stripped because from_chars rejects it; the rest must be wholly consumed, so
// "+120" gives 120 while "12px", "" and "+" give nothing.
std::optional<long> parsePosition(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    if (value > kFarthest || value < -kFarthest) return std::nullopt;
    return value;
}

std::vector<int> designOrder(const ResultGrid& grid) {
    std::vector<int> out;
    if (!grid.hasDefinition()) return out;
    const Definition& d = grid.definition();
    const int total = grid.columnCount() + static_cast<int>(d.computed.size());
    std::vector<bool> placed(static_cast<size_t>(total), false);
    for (const std::string& name : d.order) {
        const int i = grid.columnIndex(name);
        // Unknown or repeated names in the design order are skipped, so each index appears once.
        if (i < 0 || placed[static_cast<size_t>(i)]) continue;
        placed[static_cast<size_t>(i)] = true;
        out.push_back(i);
    }
    for (int i = 0; i < total; ++i)
        if (!placed[static_cast<size_t>(i)]) out.push_back(i);
    return out;
}

// Example: design order b, a, with b a detail column of width 0 and a of width 40, gives b an x of
// 0 and a an x of 100.
long designX(const ResultGrid& grid, int index) {
    if (!grid.hasDefinition() || index < 0) return 0;
    const Definition& d = grid.definition();
    const int n = grid.columnCount();
    const int total = n + static_cast<int>(d.computed.size());
    if (index >= total) return 0;
    auto detailWidth = [&](int i) -> long {
        if (i < n) {
            const Column& c = d.columns[static_cast<size_t>(i)];
            return c.band == "detail" ? designWidth(c.width) : -1;
        }
        const Computed& c = d.computed[static_cast<size_t>(i - n)];
        return c.band == "detail" ? designWidth(c.width) : -1;
    };
    if (detailWidth(index) < 0) return 0;
    long x = 0;
    for (int i : designOrder(grid)) {
        if (i == index) break;
        // The max with 0 drops the -1 that marks a non-detail item, so such items take no room.
        x += std::max(detailWidth(i), 0L);
    }
    return x;
}

long columnX(const ResultGrid& grid, int index) {
    if (const std::string* moved = movedX(grid, index))
        if (auto x = parsePosition(*moved)) return *x;
    return designX(grid, index);
}

std::vector<int> orderByX(const ResultGrid& grid, std::vector<int> indexes) {
    if (!grid.hasDefinition()) return indexes;
    const bool anyMoved = std::any_of(indexes.begin(), indexes.end(),
                                      [&](int i) { return movedX(grid, i) != nullptr; });
    if (!anyMoved && grid.definition().order.empty()) return indexes;
    // An unknown name (-1) keeps the position of the item before it.
    std::vector<std::pair<long, int>> keyed;
    keyed.reserve(indexes.size());
    // Starting at the lowest long puts leading unknown names at the front; e.g. [3, -1, 1] with x
    // 200 and 50 keys as 200, 200, 50 and sorts to [1, 3, -1].
    long last = std::numeric_limits<long>::min();
    for (int i : indexes) {
        if (i >= 0) last = columnX(grid, i);
        keyed.emplace_back(last, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < keyed.size(); ++k) indexes[k] = keyed[k].second;
    return indexes;
}

}  // namespace host::dataview
