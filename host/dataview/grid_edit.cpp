// Operator editing: typed text through edit style, type check, validation
// rule and the item-changed hook, then into the row.
#include <cctype>

#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/db/exact_storage.h"
#include "host/value/ascii.h"
#include "host/value/scope_exit.h"

namespace host::dataview {

namespace {

// The standard refusal names the row (in a list) and the column's label.
std::string standardMessage(const Definition& def, const Column& column, long row,
                            std::string_view text) {
    std::string label = column.label.empty() ? column.name : column.label;
    while (!label.empty() && label.back() == ':') label.pop_back();
    const std::string fullColon = "\xEF\xBC\x9A";  // the full-width colon
    if (label.size() >= 3 && label.compare(label.size() - 3, 3, fullColon) == 0)
        label.erase(label.size() - 3);
    std::string where =
        def.style == Style::Freeform ? std::string() : "第" + std::to_string(row) + "行";
    return where + "“" + label + "”：输入值“" + std::string(text) + "”未通过有效性检查";
}

// At most `limit` characters (UTF-8 code points).
std::string limitChars(std::string text, int limit) {
    if (limit <= 0) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == limit) return text.substr(0, i);
        ++count;
    }
    return text;
}

// The typed text as the column's edit style takes it: in its letter case, cut
// to `limit` characters, a code table's shown text replaced by its value.
std::string editedText(const Column& c, std::string_view typed, int limit) {
    std::string text(typed);
    if (c.edit.textCase == "upper")
        text = asciiUpper(text);
    else if (c.edit.textCase == "lower")
        text = asciiLower(text);
    text = limitChars(std::move(text), limit);
    if (c.edit.kind != EditKind::CodeTable && c.edit.kind != EditKind::Radio) return text;
    for (const auto& e : c.edit.codes)
        if (e.value == text) return text;
    for (const auto& e : c.edit.codes)
        if (e.display == text) return e.value;
    return text;
}

}  // namespace

EditResult ResultGrid::setText(long row, std::string_view col, std::string_view text) {
    int index = columnIndex(col);
    if (index < 0 || index >= columnCount())
        return {false, 1, "no column '" + std::string(col) + "'"};
    return setText(row, index, text);
}

EditResult ResultGrid::setText(long row, int col, std::string_view typed) {
    uint32_t id = idAt(row, Buffer::Primary);
    if (id == RowStore::kNoRow || col < 0 || col >= columnCount())
        return {
            false, 1,
            "row " + std::to_string(row) + " or column " + std::to_string(col) + " does not exist"};
    if (columnProtected(col, row)) return {false, 2, ""};
    const Column& c = def_->columns[col];
    int limit = c.edit.limit;
    if (auto it = properties_.find(lowerName(c.name) + ".edit.limit"); it != properties_.end())
        limit = std::atoi(it->second.c_str());
    const std::string text = editedText(c, typed, limit);
    // The text is parsed once, by the column's type; the typed value is what
    // the grid stores after the checks.
    Arena scratch;
    const std::optional<Cell> parsed = toCell(Value(text), c.type, scratch);
    if (!parsed) {
        return {false, 1,
                c.validationMessage.empty() ? standardMessage(*def_, c, row, text)
                                            : c.validationMessage};
    }
    const Value typedValue = toValue(*parsed, scratch);
    // A number typed past the column's places is taken as the column keeps
    // it: the value shown is the value stored, and the rules that follow
    // (a line's amount from its quantity and price) work from it, not from
    // the digits typed.
    std::string taken = text;
    if (c.type.kind == ColumnType::Decimal && !typedValue.isNull()) {
        const std::optional<Decimal> number = Value(text).toDecimal();
        if (number && number->scale() > c.type.size) taken = typedValue.toString();
    }
    std::shared_ptr<expr::Expression> rule = compiled_->columns[col].validation;
    std::string message = c.validationMessage;
    if (auto it = properties_.find(lowerName(c.name) + ".validation"); it != properties_.end()) {
        rule = it->second.empty() ? nullptr : compile(it->second).valueOr(nullptr);
    }
    if (auto it = properties_.find(lowerName(c.name) + ".validationmsg"); it != properties_.end())
        message = it->second;
    // A number the database could not keep exactly (host/db/exact_storage.h)
    // is refused as taken, before any rule or hook computes with it: saved,
    // it would come back rounded.
    if (!def_->update.table.empty() &&
        (c.type.kind == ColumnType::Decimal || c.type.kind == ColumnType::Number)) {
        const std::optional<Decimal> number = Value(taken).toDecimal();
        if (number && !db::storesExactly(*number))
            return {false, 1, message.empty() ? standardMessage(*def_, c, row, text) : message};
    }
    if (rule) {
        editText_ = taken;
        bool ok = rule->test(*this, row);
        editText_.reset();
        if (!ok)
            return {false, 1, message.empty() ? standardMessage(*def_, c, row, text) : message};
    }
    if (itemChanged_) {
        int rc = 0;
        {
            inItemChanged_ = true;
            const ScopeExit answered([this] { inItemChanged_ = false; });
            rc = itemChanged_(row, c.name, taken);
        }
        if (rc == 1) return {false, 1, ""};
        if (rc == 2) return {false, 2, ""};
        // The hook may have deleted or moved rows: find the row again by id.
        const auto& primary = store_->buffer(Buffer::Primary);
        if (row > rowCount() || primary[static_cast<size_t>(row - 1)] != id) return {true, 0, ""};
    }
    if (setCell(id, col, typedValue) < 0) return {false, 1, standardMessage(*def_, c, row, text)};
    return {true, 0, ""};
}

void ResultGrid::setEditText(long row, int col, std::string text) {
    pending_ = Pending{row, col, std::move(text)};
}

std::optional<std::string> ResultGrid::pendingText() const {
    if (!pending_) return std::nullopt;
    return pending_->text;
}

EditResult ResultGrid::acceptText() {
    if (inItemChanged_ || !pending_) return {true, 0, ""};
    Pending p = *pending_;
    pending_.reset();
    EditResult r = setText(p.row, p.col, p.text);
    if (!r.accepted && r.code == 1) pending_ = p;  // the text stays in the cell
    return r;
}

}  // namespace host::dataview
