/*
 * Answers each ItemCodes question with one read on the transaction it was built with. Single
 * values come back through selectValue and are turned into a code or a count by the two local
 * helpers. customCodeItems instead reads its count and first item as one row through selectInto. A
 * failed read returns the transaction's status rather than an empty answer, so a caller never
 * mistakes a database failure for an unknown item.
 */
#include "host/services/item_codes.h"

#include <vector>

#include "host/db/transaction.h"

namespace host::services {
namespace {

// A one-value read as a code: nullopt for no row or a null.
Result<std::optional<std::string>> codeRead(const Result<std::optional<Value>>& v) {
    if (!v) return v.status();
    // No row and a SQL null both become nullopt, so an item whose column is null reads the same as
    // an item not on file.
    if (!*v || (*v)->isNull()) return std::optional<std::string>();
    return std::optional<std::string>((*v)->toString());
}

// A count with no row reads 0, and a value that does not convert to an integer also reads 0 rather
// than failing.
Result<int64_t> countRead(const Result<std::optional<Value>>& v) {
    if (!v) return v.status();
    if (!*v) return int64_t{0};
    return (*v)->toInteger().value_or(0);
}

}  // namespace

Result<std::optional<std::string>> ItemCodes::displayFlag(std::string_view item) {
    return codeRead(tx_.selectValue("SELECT display_flag FROM bi_t_item_info WHERE item_no = :item",
                                    {{"item", Value(item)}}));
}

Result<bool> ItemCodes::suppliedBy(std::string_view item, std::string_view supplier) {
    const Result<std::optional<Value>> found =
        tx_.selectValue("SELECT 1 FROM bi_t_item_info WHERE item_no = :item AND sup_no = :sup",
                        {{"item", Value(item)}, {"sup", Value(supplier)}});
    if (!found) return found.status();
    // Only the presence of a row matters: SELECT 1 returns one for a matching item and supplier
    // pair, none otherwise.
    return found->has_value();
}

Result<int64_t> ItemCodes::subnoCount(std::string_view subno) {
    return countRead(tx_.selectValue("SELECT count(*) FROM bi_t_item_info WHERE item_subno = :c",
                                     {{"c", Value(subno)}}));
}

Result<std::optional<std::string>> ItemCodes::firstOfSubno(std::string_view subno) {
    return codeRead(tx_.selectValue(
        "SELECT item_no FROM bi_t_item_info WHERE item_subno = :c ORDER BY item_no LIMIT 1",
        {{"c", Value(subno)}}));
}

Result<ItemCodes::CustomCodeItems> ItemCodes::customCodeItems(std::string_view subno) {
    std::vector<Value> row;
    // The count and the smallest item code come from the same statement, so the two answers agree;
    // kSqlFailed is what separates a failure from a missing row.
    const db::SqlCode rc = tx_.selectInto(
        "SELECT count(*), (SELECT item_no FROM bi_t_item_info WHERE item_subno = :c "
        "ORDER BY item_no LIMIT 1) FROM bi_t_item_info WHERE item_subno = :c",
        {{"c", Value(subno)}}, row);
    if (rc == db::kSqlFailed) return tx_.status();
    CustomCodeItems items;
    // A count always has its row; none read is no item.
    if (rc != db::kSqlOk || row.size() < 2) return items;
    // For example, three items with custom code 'A' give count 3 and first the smallest of their
    // codes; with none the count is 0 and the subquery yields null, leaving first empty.
    items.count = row[0].toInteger().value_or(0);
    if (!row[1].isNull()) items.first = row[1].toString();
    return items;
}

Result<int64_t> ItemCodes::sharedBarcodeCount(std::string_view barcode) {
    return countRead(tx_.selectValue(
        "SELECT count(*) FROM bi_t_item_multi_barcode WHERE bar_flag = '2' AND item_barcode = :c",
        {{"c", Value(barcode)}}));
}

Result<std::optional<std::string>> ItemCodes::secondBarcodeItem(std::string_view barcode) {
    // min() always yields one row, null when no bar code flagged '1' matches, which codeRead turns
    // into nullopt; with several matches the smallest item code is returned.
    return codeRead(
        tx_.selectValue("SELECT min(item_no) FROM bi_t_item_multi_barcode "
                        "WHERE bar_flag = '1' AND item_barcode = :c",
                        {{"c", Value(barcode)}}));
}

}  // namespace host::services
