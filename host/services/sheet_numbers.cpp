#include "host/services/sheet_numbers.h"

#include <cctype>
#include <cstdio>

#include "host/db/transaction.h"

namespace host::app {

Result<std::string> SheetNumbers::draw(std::string_view kind, const Date& day) {
    const auto badKind = [&] {
        return Status::failure("单据类型[" + std::string(kind) + "]不能编号");
    };
    if (kind.size() != 2) return badKind();
    std::string code;
    for (char c : kind) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return badKind();
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string prefix = day.toDayKey().substr(2);  // yymmdd

    if (!tx_.inTransaction() && tx_.begin() != db::kSqlOk) return tx_.status();
    const db::Params key = {{"kind", Value(code)}, {"prefix", Value(prefix)}};
    if (tx_.execute("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) "
                    "VALUES (:kind, :prefix, 1) ON CONFLICT (sheet_kind, prefix) "
                    "DO UPDATE SET last_no = last_no + 1",
                    key) != db::kSqlOk) {
        return tx_.status();
    }
    Value last = tx_.selectValue(
        "SELECT last_no FROM sys_t_sheet_no WHERE sheet_kind = :kind AND prefix = :prefix", key);
    if (tx_.sqlcode() == db::kSqlFailed) return tx_.status();
    std::optional<int64_t> serial = last.toInteger();
    if (tx_.sqlcode() != db::kSqlOk || !serial) {
        return Status::failure("sheet numbers of " + code + " for " + day.toString() +
                               " cannot be read");
    }
    if (*serial >= 1000000) {
        tx_.fail(0, "sheet numbers of " + code + " for " + day.toString() + " are used up");
        return tx_.status();
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(*serial));
    return code + prefix + digits;
}

}  // namespace host::app
