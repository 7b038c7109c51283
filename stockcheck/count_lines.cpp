/*
 * Works on the count sheet's line grid and header grid by 1-based row, reading and writing the
 * primary, filtered (hidden by the re-check filter) and deleted buffers. Before a save,
 * prepareCountLines drops empty lines and prepares the rest in both visible and hidden buffers.
 * savedLines and deletedLines then read off what the save hands the store. After the save or
 * approval, numberLines and showAsBooked write back. headerChanged and linesChanged tell whether
 * anything is still to write, and foldImportedRows merges an import's rows into the lines above
 * them by item code.
 */
#include "stockcheck/count_lines.h"

#include <optional>
#include <set>

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "host/value/unicode_blanks.h"
#include "stockcheck/count_sheet_store.h"

namespace stockcheck {

using host::Decimal;
using host::Value;
using host::dataview::Buffer;
using host::dataview::ResultGrid;
using host::dataview::RowStatus;

namespace {

// A code that reads as empty text counts the same as a null one, so a blanked cell drops its line
// just like an untouched one.
bool emptyCode(const Value& code) {
    return code.isNull() || code.toString().empty();
}

std::string str(const Value& v) {
    return host::services::str2str(v);
}

// Null stays null only when both are; a count is never lost to a null on the
// other line.
Value addCounts(const Value& a, const Value& b) {
    // Null with 3 gives 3, and 2 with 3 gives 5; a value that is not a number counts as 0 through
    // value_or.
    if (a.isNull() && b.isNull()) return Value();
    const Decimal x = a.isNull() ? Decimal() : a.toDecimal().value_or(Decimal());
    const Decimal y = b.isNull() ? Decimal() : b.toDecimal().value_or(Decimal());
    return Value(x + y);
}

host::Status prepareLine(ResultGrid& lines, long r, Buffer buffer, const std::string& sheetNo) {
    // The count check comes last, so a line that is refused already holds its retail price,
    // difference and sheet number.
    lines.setItem(r, "out_price2",
                  Value(host::services::dec2dec(lines.getItem(r, "sale_price", buffer))), buffer);
    const Decimal difference = CountSheetStore::lineDifference(
        lines.getItem(r, "real_qty", buffer), lines.getItem(r, "stock_qty", buffer));
    lines.setItem(r, "balance_qty", Value(difference), buffer);
    if (!sheetNo.empty()) lines.setItem(r, "sheet_no", Value(sheetNo), buffer);
    return CountSheetStore::checkCount(lines.getItemDecimal(r, "real_qty", buffer),
                                       lines.getItemString(r, "item_no", buffer));
}

}  // namespace

host::Status prepareCountLines(ResultGrid& lines, const std::string& sheetNo,
                               const LineProgress& progress) {
    long n = lines.rowCount();
    // After deleteRow the next line moves up into row r, so r stays and n shrinks: with rows 1..3
    // and row 2 empty, row 2 goes, n becomes 2, and r = 2 now reads the old row 3.
    for (long r = 1; r <= n;) {
        if (emptyCode(lines.getItem(r, "item_no"))) {
            lines.deleteRow(r);
            --n;
            continue;
        }
        // Only lines that stay are reported, against the count as it stands after the drops so
        // far.
        progress(r, n);
        if (host::Status prepared = prepareLine(lines, r, Buffer::Primary, sheetNo); !prepared)
            return prepared;
        ++r;
    }
    // The lines the re-check filter hides are written too: they get the same
    // preparation, and hidden empty lines are dropped the same way.
    for (long r = lines.filteredCount(); r >= 1; --r) {
        if (emptyCode(lines.getItem(r, "item_no", Buffer::Filtered))) {
            lines.rowsMove(r, r, Buffer::Filtered, lines, 0, Buffer::Deleted);
        }
    }
    // Hidden lines get no progress call; the loop stops at the first line whose count is refused.
    for (long r = 1; r <= lines.filteredCount(); ++r) {
        if (host::Status prepared = prepareLine(lines, r, Buffer::Filtered, sheetNo); !prepared)
            return prepared;
    }
    return host::Status::success();
}

// Each line's place is the text the operator is shown ("第3行", or "筛选掉的第3行" for a hidden line).
std::vector<SavedLine> savedLines(const ResultGrid& lines) {
    std::vector<SavedLine> saved;
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) {
            SavedLine line;
            line.place =
                (buffer == Buffer::Filtered ? "筛选掉的第" : "第") + std::to_string(r) + "行";
            line.flowId = lines.getItem(r, "flow_id", buffer).toInteger();
            line.itemNo = host::trimBlanks(lines.getItemString(r, "item_no", buffer));
            const RowStatus status = lines.getRowStatus(r, buffer);
            // A row new since retrieval always adds its item; a stored row adds one only when
            // item_no was edited to a different code.
            if (status == RowStatus::New || status == RowStatus::NewModified) {
                line.addsItem = true;
            } else if (lines.getItemStatus(r, "item_no", buffer) == RowStatus::DataModified) {
                const Value before = lines.getItem(r, "item_no", buffer, true);
                // Both sides are trimmed, so editing "A1 " into "A1" does not count as adding an
                // item.
                line.addsItem = host::trimBlanks(str(before)) != line.itemNo;
            }
            saved.push_back(std::move(line));
        }
    }
    return saved;
}

std::vector<int64_t> deletedLines(const ResultGrid& lines) {
    std::vector<int64_t> deleted;
    for (long r = 1; r <= lines.deletedCount(); ++r) {
        const RowStatus status = lines.getRowStatus(r, Buffer::Deleted);
        // Rows new since retrieval were never stored, so there is nothing to delete; a row whose
        // flow_id is not an integer is skipped too.
        if (status == RowStatus::New || status == RowStatus::NewModified) continue;
        if (auto id = lines.getItem(r, "flow_id", Buffer::Deleted).toInteger())
            deleted.push_back(*id);
    }
    return deleted;
}

void numberLines(ResultGrid& lines, const Value& sheet) {
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) lines.setItem(r, "sheet_no", sheet, buffer);
    }
}

// The ids go into a set for lookup per row; a line whose flow_id is not in it is left as it is.
void showAsBooked(ResultGrid& lines, const std::vector<int64_t>& againstWhatWasLeft) {
    const std::set<int64_t> ids(againstWhatWasLeft.begin(), againstWhatWasLeft.end());
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) {
            const std::optional<int64_t> id = lines.getItem(r, "flow_id", buffer).toInteger();
            if (!id || ids.count(*id) == 0) continue;
            const Value book{Decimal()};
            lines.setItem(r, "stock_qty", book, buffer);
            lines.setItem(
                r, "balance_qty",
                Value(CountSheetStore::lineDifference(lines.getItem(r, "real_qty", buffer), book)),
                buffer);
        }
    }
    // The lines were stored as the screen showed them before: now they are
    // again.
    lines.resetUpdate();
}

// Only lines before `begin` are searched, so two imported rows of the same new item both stay.
void foldImportedRows(ResultGrid& lines, long begin, long end, bool recheck) {
    for (long i = begin; i <= end; ++i) {
        const std::string code = str(lines.getItem(i, "item_no"));
        long earlier = 0;
        if (!code.empty() && begin > 1) {
            earlier = lines.find("item_no = " + host::expr::quoteLiteral(code), 1, begin - 1);
        }
        // An empty code leaves `earlier` at 0 and falls through to the delete; a code not found
        // keeps its row.
        if (!code.empty() && earlier <= 0) continue;  // a new item: the row stays
        if (earlier > 0) {
            lines.setItem(
                earlier, "real_qty",
                addCounts(lines.getItem(earlier, "real_qty"), lines.getItem(i, "real_qty")));
            // A re-count travels in memo: it is added up there as well.
            const std::string recount = str(lines.getItem(i, "memo"));
            if (recheck && !recount.empty()) {
                // A memo that does not parse counts as 0: "2.5" plus "1" is stored as "3.50".
                const Decimal before =
                    Decimal::parse(str(lines.getItem(earlier, "memo"))).value_or(Decimal());
                const Decimal added = Decimal::parse(recount).value_or(Decimal());
                lines.setItem(earlier, "memo", Value((before + added).toString(2)));
            }
        }
        // The next row moves up into row i: --i cancels the loop's ++i and --end keeps the range
        // on the same rows. With begin 5 and end 6, deleting row 5 leaves i = 4 and end = 5, so
        // the next pass reads the old row 6; deleting the last row in the range breaks instead.
        lines.deleteRow(i);
        if (i >= end) break;
        --i;
        --end;
    }
}

void trimBatches(ResultGrid& header) {
    for (long r = 1; r <= header.rowCount(); ++r) {
        const Value batch = header.getItem(r, "other");
        if (batch.isNull()) continue;
        const std::string trimmed = host::trimUnicodeBlanks(batch.toString());
        // A row is written only when trimming changed its batch, so an untouched row is not marked
        // modified.
        if (trimmed != batch.toString()) header.setItem(r, "other", Value(trimmed));
    }
}

void copyDifferences(ResultGrid& lines) {
    for (long r = 1; r <= lines.rowCount(); ++r) {
        const std::optional<Decimal> difference = lines.getItemDecimal(r, "c_balance_qty");
        // A null or non-numeric c_balance_qty stores null in balance_qty.
        lines.setItem(r, "balance_qty", difference ? Value(*difference) : Value());
    }
}

long entryLine(ResultGrid& lines) {
    const long last = lines.rowCount();
    // A trailing line without an item code is reused rather than adding another empty one.
    if (last >= 1 && str(lines.getItem(last, "item_no")).empty()) return last;
    return lines.insertRow(0);
}

bool headerChanged(const ResultGrid& header) {
    if (header.deletedCount() > 0) return true;
    for (long r = 1; r <= header.rowCount(); ++r) {
        const RowStatus status = header.getRowStatus(r);
        if (status == RowStatus::New || status == RowStatus::NewModified) return true;
        if (status != RowStatus::DataModified) continue;
        // For a modified row only the updatable columns count, so an edit to any other column does
        // not count as a change to write.
        for (const std::string& column : header.definition().update.updatable) {
            if (header.getItemStatus(r, column) == RowStatus::DataModified) return true;
        }
    }
    return false;
}

bool linesChanged(const ResultGrid& lines) {
    // Counts new and modified lines through modifiedCount, and removed stored or hidden lines
    // through deletedCount.
    return lines.modifiedCount() > 0 || lines.deletedCount() > 0;
}

}  // namespace stockcheck
