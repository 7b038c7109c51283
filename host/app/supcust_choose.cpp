#include "host/app/supcust_choose.h"

#include "host/db/transaction.h"
#include "host/value/like_pattern.h"
#include "host/value/value.h"

namespace host::app {

std::vector<SupcustRow> searchSupcust(db::Transaction& sqlca, std::string_view flag,
                                      std::string_view text, int limit) {
    std::vector<SupcustRow> rows;
    db::Cursor cursor = sqlca.declare(
        "SELECT supcust_no, sup_name, sup_man, sup_tel FROM bi_t_supcust_info "
        "WHERE supcust_flag = :flag AND (supcust_no LIKE :p ESCAPE '\\' OR "
        "COALESCE(sup_name, '') LIKE :p ESCAPE '\\') ORDER BY supcust_no LIMIT :n");
    if (cursor.open({{"flag", Value(std::string(flag))},
                     {"p", Value(likeContaining(text))},
                     {"n", Value(static_cast<int64_t>(limit))}}) != host::db::kSqlOk) {
        return rows;
    }
    std::vector<Value> f;
    auto str = [](const Value& v) { return v.isNull() ? std::string() : v.toString(); };
    while (cursor.fetch(f) == host::db::kSqlOk)
        rows.push_back({str(f[0]), str(f[1]), str(f[2]), str(f[3])});
    cursor.close();
    return rows;
}

std::string supcustAnswer(const SupcustRow& row) {
    return row.supcust_no + "^" + row.sup_name;
}

}  // namespace host::app
