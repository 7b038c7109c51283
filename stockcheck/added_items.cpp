/*
 * Checks that no item a save adds ends up on two lines of its count sheet. It first compares the
 * save's own lines with each other. It then reads the stored sheet's lines through the transaction
 * it was given. The first clash found becomes the refusal.
 */
#include "stockcheck/added_items.h"

#include <map>
#include <set>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace stockcheck {

using host::Value;
namespace db = host::db;

host::Result<std::optional<AddedItemRefusal>> AddedItems::check(
    std::string_view sheetNoIn, const std::vector<SavedLine>& lines,
    const std::vector<int64_t>& deleted) {
    using Kind = AddedItemRefusal::Kind;
    // An item the save adds on a line while another line of the save holds
    // it is refused whatever the stored sheet holds.
    std::map<std::string, const SavedLine*> added;
    for (const SavedLine& line : lines) {
        if (!line.addsItem || line.itemNo.empty()) continue;
        added.try_emplace(line.itemNo, &line);
        for (const SavedLine& other : lines) {
            if (&other == &line || other.itemNo != line.itemNo) continue;
            // Any other line holding the same item counts here, whether or not that line adds it.
            return std::optional<AddedItemRefusal>(
                AddedItemRefusal{Kind::TwiceInSave, line.itemNo, line.place, other.place});
        }
    }
    // Nothing is added, so the stored sheet is not read.
    if (added.empty()) return std::optional<AddedItemRefusal>();

    // Stored lines whose item the save replaces, or that it deletes, no
    // longer hold what they hold now.
    std::set<int64_t> replaced(deleted.begin(), deleted.end());
    for (const SavedLine& line : lines) {
        if (line.addsItem && line.flowId) replaced.insert(*line.flowId);
    }
    const std::string sheetNo = host::trimBlanks(std::string(sheetNoIn));
    auto failed = [this] { return db::databaseFailure(tx_, {}, "盘点单保存失败！\r\n"); };
    db::Cursor cursor =
        tx_.declare("SELECT flow_id, item_no FROM ic_t_check_detail WHERE sheet_no = :sheet");
    if (cursor.open({{"sheet", Value(sheetNo)}}) != db::kSqlOk) return failed();
    std::optional<AddedItemRefusal> refusal;
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk) {
        // Fetching goes on after the first hit so that a later read failure is still returned.
        if (refusal) continue;
        const std::optional<int64_t> flowId = row[0].toInteger();
        // A stored line that is deleted or given another item no longer holds its old item.
        if (flowId && replaced.count(*flowId) > 0) continue;
        const auto it = added.find(host::trimBlanks(host::services::str2str(row[1])));
        if (it == added.end()) continue;
        refusal = AddedItemRefusal{Kind::AddedElsewhere, it->first, it->second->place, {}};
    }
    cursor.close();
    if (rc == db::kSqlFailed) return failed();
    return refusal;
}

}  // namespace stockcheck
