/*
 * Builds the placeholder text for multi-row statements and works out how many rows fit in one
 * statement so that its bound values stay under kMaxParameters.
 */
#include "host/services/batched_sql.h"

#include <algorithm>

namespace host::services::batched {

size_t rowsPerStatement(size_t perRow) {
    // Both divisions guard against zero. A perRow of 0 counts as 1 and gives 30000 rows. A perRow
    // of 7 gives 4285 rows, which is 29995 values. A row wider than the limit still gets 1.
    return std::max<size_t>(1, kMaxParameters / std::max<size_t>(1, perRow));
}

std::string placeholders(size_t count) {
    std::string text;
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

std::string valueRows(size_t rows, size_t perRow) {
    const std::string row = "(" + placeholders(perRow) + ")";
    std::string text;
    text.reserve(rows * (row.size() + 2));
    for (size_t r = 0; r < rows; ++r) {
        if (r > 0) text += ", ";
        text += row;
    }
    return text;
}

std::string typedValueRows(size_t rows, const std::vector<std::string_view>& types) {
    std::string first = "(";
    for (size_t i = 0; i < types.size(); ++i) {
        if (i > 0) first += ", ";
        first += types[i].empty() ? std::string("?") : "CAST(? AS " + std::string(types[i]) + ")";
    }
    first += ")";
    // Zero rows give empty text. For 3 rows of {"", "NUMERIC"}, the typed first row is followed by
    // "(?, ?), (?, ?)".
    if (rows <= 1) return rows == 1 ? first : std::string();
    return first + ", " + valueRows(rows - 1, types.size());
}

}  // namespace host::services::batched
