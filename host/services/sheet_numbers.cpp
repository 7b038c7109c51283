/*
 * Draws the next document number for a kind and day, built from the two-character kind, the yymmdd
 * prefix and a six-digit serial. draw validates and uppercases the kind and begins a transaction
 * unless one is open. highestStored then reads the highest number of that day already stored in
 * the kind's header table. The counter row in sys_t_sheet_no is upserted so it lands above both
 * its own last value and that stored number, then read back and formatted. Each failure overload
 * records its status on tx_ with fail before returning it.
 */
#include "host/services/sheet_numbers.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/document_kind_names.h"
#include "host/services/stock_movements.h"

namespace host::services {
namespace {

// Six digits allow at most 999999 per kind and day.
constexpr int64_t kLastSerial = 999999;

// The serial of a stored number, the last six characters of it.
std::optional<int64_t> serialOf(const std::string& number) {
    // "PI240101000123" gives 123. A number shorter than six characters, or one with a non-digit
    // among its last six, gives nullopt.
    if (number.size() < static_cast<size_t>(SheetNumbers::kSerialDigits)) return std::nullopt;
    int64_t serial = 0;
    for (char c : number.substr(number.size() - SheetNumbers::kSerialDigits)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        serial = serial * 10 + (c - '0');
    }
    return serial;
}

}  // namespace

std::string_view SheetNumbers::headerTable(std::string_view kind) {
    // "PO" maps to the order table. Other kinds map by their movement's origin, and an unknown
    // kind or Elsewhere gives "".
    if (kind == "PO") return "co_t_order_main";
    const StockMovement* movement = movementOfKind(kind);
    if (!movement) return {};
    switch (movement->origin) {
        case MovementOrigin::StockDocument:
            return "ic_t_inout_store_master";
        case MovementOrigin::CountSheet:
            return "ic_t_check_master";
        case MovementOrigin::Elsewhere:
            break;
    }
    return {};
}

std::string SheetNumbers::documentName(std::string_view kind) {
    const std::string_view name = documentKindName(kind);
    // Without a known name, the kind followed by a fixed suffix is used.
    if (!name.empty()) return std::string(name);
    return std::string(kind) + "单";
}

std::string SheetNumbers::highestStoredSql(std::string_view table) {
    // The key's index answers the range from its top end. The range and the
    // length keep the numbers of the day; one with another character among
    // its serial's digits is passed over by the caller, which reads again
    // below it.
    return "SELECT sheet_no FROM " + std::string(table) +
           " WHERE sheet_no >= :low AND sheet_no < :below AND length(sheet_no) = :length "
           "ORDER BY sheet_no DESC LIMIT 1";
}

Status SheetNumbers::failure() {
    Status failed = db::databaseFailure(tx_, sheet_number_text::kDatabaseBusy,
                                        std::string(sheet_number_text::kReadFailed) + "\r\n");
    // Records the failure on tx_ as well as returning it, so the transaction holds it.
    tx_.fail(failed.dbCode(), failed.message());
    return failed;
}

Status SheetNumbers::failure(const Status& read) {
    Status failed = db::databaseFailure(read, sheet_number_text::kDatabaseBusy,
                                        std::string(sheet_number_text::kReadFailed) + "\r\n");
    tx_.fail(failed.dbCode(), failed.message());
    return failed;
}

Status SheetNumbers::failure(const std::string& text) {
    tx_.fail(0, text);
    return Status::failure(text);
}

Result<int64_t> SheetNumbers::highestStored(const std::string& code, const std::string& prefix) {
    const std::string_view table = headerTable(code);
    // A kind with no header table starts from 0, so only the counter decides.
    if (table.empty()) return int64_t{0};
    const std::string day = code + prefix;
    // ':' follows '9' in byte order (both engines compare text by bytes): a
    // day's numbers whose serial starts with a digit lie below day + ":".
    std::string below = day + ":";
    // For "PI240101" the first read spans "PI240101000000" up to "PI240101:" with length 14. If
    // the top number there has a non-digit in its serial, below becomes that number and the next
    // pass reads strictly under it. The loop stops at the first all-digit serial or when no row is
    // left.
    for (;;) {
        const Result<std::optional<Value>> stored =
            tx_.selectValue(highestStoredSql(table),
                            {{"low", Value(day + "000000")},
                             {"below", Value(below)},
                             {"length", Value(static_cast<int64_t>(day.size() + kSerialDigits))}});
        if (!stored) return failure(stored.status());
        // No row or a null value means no number is stored for the day.
        if (!*stored || (*stored)->isNull()) return int64_t{0};
        below = (*stored)->toString();
        if (const std::optional<int64_t> serial = serialOf(below)) return *serial;
    }
}

Result<std::string> SheetNumbers::draw(std::string_view kind, const Date& day) {
    const auto badKind = [&] {
        return Status::failure("单据类型[" + std::string(kind) + "]不能编号！");
    };
    // The kind must be exactly two letters or digits, and "pi" becomes "PI".
    if (kind.size() != 2) return badKind();
    std::string code;
    for (char c : kind) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return badKind();
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string prefix = day.toDayKey().substr(2);  // yymmdd

    // Joins the caller's transaction when one is open, and otherwise begins its own.
    if (!tx_.inTransaction() && tx_.begin() != db::kSqlOk) return failure();
    const Result<int64_t> stored = highestStored(code, prefix);
    if (!stored) return stored.status();
    // The counter passes over the numbers already stored.
    const db::Params key = {
        {"kind", Value(code)}, {"prefix", Value(prefix)}, {"first", Value(*stored + 1)}};
    // With 5 stored, a counter at 3 gives 6 and a counter at 7 gives 8. A new row starts at 6.
    if (tx_.execute("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) "
                    "VALUES (:kind, :prefix, :first) ON CONFLICT (sheet_kind, prefix) "
                    "DO UPDATE SET last_no = CASE WHEN sys_t_sheet_no.last_no >= excluded.last_no "
                    "THEN sys_t_sheet_no.last_no + 1 ELSE excluded.last_no END",
                    key) != db::kSqlOk) {
        return failure();
    }
    // Reads the counter back to get the value the upsert left.
    const Result<std::optional<Value>> last = tx_.selectValue(
        "SELECT last_no FROM sys_t_sheet_no WHERE sheet_kind = :kind AND prefix = :prefix", key);
    if (!last) return failure(last.status());
    const std::optional<int64_t> serial = *last ? (*last)->toInteger() : std::optional<int64_t>();
    if (!serial) {
        return failure(sheet_number_text::kReadFailed);
    }
    // A serial past 999999 is refused instead of growing a seventh digit.
    if (*serial > kLastSerial) {
        return failure(day.toString() + " 的" + documentName(code) + "号已用完，不能再编号！");
    }
    char digits[24];
    // Zero-pads to six digits, so 42 becomes "000042".
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(*serial));
    return code + prefix + digits;
}

}  // namespace host::services
