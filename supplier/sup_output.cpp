#include "supplier/sup_output.h"

#include <algorithm>
#include <string_view>

#include "host/expr/expression.h"
#include "host/value/ascii.h"
#include "supplier/sup_window_texts.h"

namespace supplier {
namespace {

// One template line as modify texts: `grid` for the result grid (the
// column's items, then its heading's) and `preview` for the report preview
// (grouped by property). Both empty when the grid lacks the column.
struct LayoutTexts {
    std::string grid, preview;
};

LayoutTexts layoutTexts(host::dataview::ResultGrid& grid, const LayoutLine& line) {
    const std::string& col = line.column;
    if (col.empty() || grid.columnIndex(col) < 0) return {};
    // Every text is a quoted literal: a heading with a quote stays a heading.
    const std::string visible = host::expr::quoteLiteral(line.visible ? "1" : "0");
    LayoutTexts out;
    out.grid = col + ".visible=" + visible;
    // The horizontal position: the grid shows its columns by it. A template
    // written before positions were kept has none.
    std::string at;
    if (auto x = line.x.toInteger()) {
        at = host::expr::quoteLiteral(std::to_string(*x));
        out.grid += " " + col + ".x=" + at;
    }
    std::string width;
    if (auto w = line.width.toInteger(); w && *w > 0) {
        width = host::expr::quoteLiteral(std::to_string(*w));
        out.grid += " " + col + ".width=" + width;
    }
    // The heading object the template names, else the column's own.
    const std::string head = line.headCode.empty() ? col + "_t" : line.headCode;
    const bool hasHead = grid.describe(head + ".text") != "!";
    const std::string text =
        line.heading.isNull() ? "" : host::expr::quoteLiteral(line.heading.toString());
    if (hasHead && !at.empty()) out.grid += " " + head + ".x=" + at;
    if (hasHead && !text.empty()) out.grid += " " + head + ".text=" + text;
    // The preview's form, grouped by property.
    std::string& preview = out.preview;
    preview = col + ".visible=" + visible + " ";
    if (hasHead) preview += head + ".visible=" + visible + " ";
    if (!at.empty()) {
        preview += col + ".x=" + at + " ";
        if (hasHead) preview += head + ".x=" + at + " ";
    }
    if (!width.empty()) {
        preview += col + ".width=" + width + " ";
        if (hasHead) preview += head + ".width=" + width + " ";
    }
    if (hasHead && !text.empty()) preview += head + ".text=" + text + " ";
    return out;
}

std::string withThousands(long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

std::string applyLayout(host::dataview::ResultGrid& grid, const std::vector<LayoutLine>& lines) {
    std::string preview;
    for (const LayoutLine& line : lines) {
        const LayoutTexts texts = layoutTexts(grid, line);
        // A line the grid refuses changes neither the grid nor the preview.
        if (texts.grid.empty() || !grid.modify(texts.grid).empty()) continue;
        preview += texts.preview;
    }
    return preview;
}

std::string countText(long rows) {
    return texts::kCount + withThousands(rows);
}

std::string previewHeading(const std::string& who, const std::string& period,
                           host::dataview::ResultGrid& grid) {
    // The period and the settled range of the rows shown.
    std::string line = "结算期间：" + period;
    if (grid.rowCount() > 0) {
        const std::string from = grid.getItemString(1, "start_date");
        const std::string to = grid.getItemString(1, "end_date");
        if (!from.empty() && !to.empty()) line += "（" + from + " 至 " + to + "）";
    }
    return who + "\n" + line;
}

std::string exportName(const std::string& supNo, const std::string& period) {
    std::string name = texts::kTitle;
    const std::string supplier = host::trimBlanks(supNo);
    if (!supplier.empty()) name += "_" + supplier;
    if (!period.empty()) name += "_" + period;
    for (char& c : name)
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    return name;
}

host::dataview::SaveAsFormat exportFormat(int chosenType) {
    using host::dataview::SaveAsFormat;
    static constexpr SaveAsFormat kFormats[] = {SaveAsFormat::Xlsx, SaveAsFormat::Csv,
                                                SaveAsFormat::CsvGbk};
    return kFormats[std::clamp(chosenType, 0, 2)];
}

}  // namespace supplier
