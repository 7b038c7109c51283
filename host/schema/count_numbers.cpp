#include "host/schema/count_numbers.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/db/transaction.h"

namespace schema {
namespace {

// Date-times are stored as "yyyy-mm-dd hh:mm:ss": their text order is their
// time order, and the first ten characters are the day.
std::optional<std::string> textOf(const host::Value& v) {
    if (v.isNull()) return std::nullopt;
    std::string s = v.toString();
    if (s.empty()) return std::nullopt;
    return s;
}

std::string dayOf(const std::string& when) {
    return when.substr(0, 10);
}

struct Sheet {
    std::string no;
    bool approved = false;
    std::optional<std::string> confirmed;  // when it was approved
};

// The count a new sheet of a warehouse and batch joins while it is open.
struct Count {
    std::string no;
    std::vector<Sheet> sheets;

    // Whether the count is open when a sheet entered at `entered`, counted
    // on `day`, comes.
    [[nodiscard]] bool openAt(const std::string& entered, const std::string& day) const {
        std::optional<std::string> lastApproval;
        for (const Sheet& s : sheets) {
            // Not approved then: still to approve, approved later, or at a
            // time nobody knows.
            if (!s.approved || !s.confirmed || *s.confirmed > entered) return true;
            if (!lastApproval || *s.confirmed > *lastApproval) lastApproval = s.confirmed;
        }
        return lastApproval && dayOf(*lastApproval) == day;
    }
};

}  // namespace

host::db::SqlCode numberCounts(host::db::Transaction& tx) {
    host::db::Cursor cursor = tx.declare(
        "SELECT sheet_no, branch_no, meno, approve_flag, COALESCE(oper_date, check_date), "
        "check_date, confirm_date FROM ic_t_check_master "
        "WHERE count_no IS NULL AND COALESCE(oper_date, check_date) IS NOT NULL "
        "ORDER BY COALESCE(oper_date, check_date), sheet_no");
    if (cursor.open() != host::db::kSqlOk) return host::db::kSqlFailed;
    std::map<std::pair<std::string, std::string>, Count> current;  // by warehouse and batch
    std::vector<std::pair<std::string, std::string>> numbered;     // sheet, count
    std::vector<host::Value> row;
    host::db::SqlCode rc = host::db::kSqlOk;
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk) {
        Sheet sheet{row[0].toString(), !row[3].isNull() && row[3].toString() == "1",
                    textOf(row[6])};
        const std::string batch = row[2].isNull() ? std::string() : row[2].toString();
        if (batch.empty()) {
            numbered.emplace_back(sheet.no, sheet.no);
            continue;
        }
        const std::string entered = row[4].toString();
        const std::string day = dayOf(textOf(row[5]).value_or(entered));
        Count& count = current[{row[1].isNull() ? std::string() : row[1].toString(), batch}];
        if (count.no.empty() || !count.openAt(entered, day)) count = Count{sheet.no, {}};
        numbered.emplace_back(sheet.no, count.no);
        count.sheets.push_back(std::move(sheet));
    }
    cursor.close();
    if (rc == host::db::kSqlFailed) return host::db::kSqlFailed;
    for (const auto& [sheet, count] : numbered) {
        if (tx.execute("UPDATE ic_t_check_master SET count_no = :count WHERE sheet_no = :sheet",
                       {{"count", host::Value(count)}, {"sheet", host::Value(sheet)}}) !=
            host::db::kSqlOk)
            return host::db::kSqlFailed;
    }
    return host::db::kSqlOk;
}

host::db::SqlCode recordCounts(host::db::Transaction& tx) {
    return tx.execute(
        "INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) "
        "SELECT m.count_no, COALESCE(min(m.branch_no), ''), min(m.meno), "
        "min(COALESCE(m.check_date, m.oper_date)) FROM ic_t_check_master m "
        "WHERE m.count_no IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ic_t_check_count c "
        "WHERE c.count_no = m.count_no) GROUP BY m.count_no");
}

}  // namespace schema
