#include "stockcheck/count_item_reads.h"

#include <vector>

#include "host/db/transaction.h"
#include "host/services/item_info.h"
#include "host/services/text_helpers.h"
#include "host/value/like_pattern.h"

namespace stockcheck {

namespace {

// The count's name search makes the typed text a pattern: a "%" or "_"
// typed matches as a wildcard, a backslash only itself.
std::string namePattern(const std::string& text) {
    return "%" + host::likeTyped(text) + "%";
}

}  // namespace

using host::Decimal;
using host::Value;
using host::services::str2str;

host::Result<std::optional<CheckItem>> CountItemReads::master(const std::string& itemNo) {
    host::Result<std::optional<host::services::ItemInfo>> found =
        host::services::ItemLookup(tx_).byCode(itemNo);
    if (!found) return found.status();
    if (!*found) return std::optional<CheckItem>();
    const host::services::ItemInfo& f = **found;
    CheckItem item;
    item.item_no = f.item_no;
    item.item_subno = f.item_subno;
    item.item_name = f.item_name;
    item.unit_no = f.unit_no;
    item.item_size = f.item_size;
    // A price the master holds as null counts as 0 here.
    item.sale_price = f.sale_price.value_or(Decimal());
    item.base_price = f.price.value_or(Decimal());
    item.item_subname = f.item_subname;
    item.product_area = f.product_area;
    item.other1 = f.other1;
    item.other2 = f.other2;
    item.other3 = f.other3;
    return std::optional<CheckItem>(std::move(item));
}

host::Result<ItemMatches> CountItemReads::matchingName(const std::string& text) {
    std::vector<Value> f;
    const host::db::SqlCode rc = tx_.selectInto(
        "SELECT count(*), min(a.item_no) FROM bi_t_item_info a "
        "WHERE (upper(a.item_name) LIKE upper(:text) ESCAPE '\\' OR upper(a.py_str) LIKE "
        "upper(:text) ESCAPE '\\')",
        {{"text", Value(namePattern(text))}}, f);
    // The answer of the statement is read at this edge: a count always has
    // its row, so a failure is the only other answer.
    if (rc == host::db::kSqlFailed) return tx_.status();
    ItemMatches matches;
    if (rc != host::db::kSqlOk) return matches;
    matches.count = static_cast<long>(f[0].toInteger().value_or(0));
    if (matches.count == 1) matches.only = str2str(f[1]);
    return matches;
}

}  // namespace stockcheck
