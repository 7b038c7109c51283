#include "stockcheck/count_item_reads.h"

#include <vector>

#include "host/db/transaction.h"
#include "host/services/item_info.h"
#include "host/services/text_helpers.h"
#include "host/value/like_pattern.h"

namespace stockcheck {

using host::Decimal;
using host::Value;
using host::services::dec2dec;
using host::services::str2str;

host::Result<bool> CountItemReads::isSharedBarcode(const std::string& code) {
    const host::Result<std::optional<Value>> shared = tx_.selectValue(
        "SELECT count(*) FROM bi_t_item_multi_barcode WHERE bar_flag = '2' AND item_barcode = "
        ":code",
        {{"code", Value(code)}});
    if (!shared) return shared.status();
    return dec2dec(shared->value_or(Value())) > Decimal(0);
}

host::Result<std::optional<std::string>> CountItemReads::secondBarcodeOwner(
    const std::string& code) {
    const host::Result<std::optional<Value>> owner = tx_.selectValue(
        "SELECT min(item_no) FROM bi_t_item_multi_barcode WHERE bar_flag = '1' AND item_barcode = "
        ":code",
        {{"code", Value(code)}});
    if (!owner) return owner.status();
    std::string ownerCode = str2str(owner->value_or(Value()));
    if (ownerCode.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(ownerCode));
}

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

host::Result<ItemMatches> CountItemReads::matching(bool byName, const std::string& text) {
    std::vector<Value> f;
    const std::string match = byName ? "(a.item_name LIKE :text ESCAPE '\\' OR "
                                       "a.py_str LIKE :text ESCAPE '\\')"
                                     : "a.item_subno = :text";
    const host::db::SqlCode rc = tx_.selectInto(
        "SELECT count(*), min(a.item_no), min(a.item_subno), min(a.item_name), min(a.unit_no), "
        "min(a.item_size), min(a.sale_price), min(a.price), min(a.item_subname), "
        "min(a.product_area), min(a.other1), min(a.other2), min(a.other3) "
        "FROM bi_t_item_info a WHERE " +
            match,
        {{"text", Value(byName ? host::likeContaining(text) : text)}}, f);
    // The answer of the statement is read at this edge: a count always has
    // its row, so a failure is the only other answer.
    if (rc == host::db::kSqlFailed) return tx_.status();
    ItemMatches matches;
    if (rc != host::db::kSqlOk) return matches;
    matches.count = static_cast<long>(f[0].toInteger().value_or(0));
    if (matches.count != 1) return matches;
    CheckItem& item = matches.only;
    item.item_no = str2str(f[1]);
    item.item_subno = str2str(f[2]);
    item.item_name = str2str(f[3]);
    item.unit_no = str2str(f[4]);
    item.item_size = str2str(f[5]);
    item.sale_price = dec2dec(f[6]);
    item.base_price = dec2dec(f[7]);
    item.item_subname = str2str(f[8]);
    item.product_area = str2str(f[9]);
    item.other1 = str2str(f[10]);
    item.other2 = str2str(f[11]);
    item.other3 = str2str(f[12]);
    return matches;
}

host::services::ChoiceQuery CountItemReads::sharedBarcodeList(const std::string& code) {
    return {
        "SELECT b.item_barcode AS bi_t_item_multi_barcode_item_barcode, "
        "a.item_no AS bi_t_item_info_item_no, a.item_subno AS bi_t_item_info_item_subno, "
        "a.item_name AS bi_t_item_info_item_name, a.unit_no AS bi_t_item_info_unit_no, "
        "a.item_size AS bi_t_item_info_item_size, a.base_price AS bi_t_item_info_base_price, "
        "a.price AS bi_t_item_info_price, a.sale_price AS bi_t_item_info_sale_price "
        "FROM bi_t_item_multi_barcode b JOIN bi_t_item_info a ON a.item_no = b.item_no "
        "WHERE b.bar_flag = '2' AND b.item_barcode = :code "
        "UNION "
        "SELECT a.item_no, a.item_no, a.item_subno, a.item_name, a.unit_no, a.item_size, "
        "a.base_price, a.price, a.sale_price FROM bi_t_item_info a WHERE a.item_no = :code",
        {{"code", Value(code)}}};
}

host::services::ChoiceQuery CountItemReads::matchList(bool byName, const std::string& text,
                                                      const std::string& branch) {
    std::string sql =
        "SELECT a.item_no AS bi_t_item_info_item_no, a.item_subno AS bi_t_item_info_item_subno, "
        "a.item_name AS bi_t_item_info_item_name, ";
    if (byName) sql += "a.py_str AS bi_t_item_info_py_str, ";
    sql +=
        "a.unit_no AS bi_t_item_info_unit_no, a.item_size AS bi_t_item_info_item_size, "
        "a.base_price AS bi_t_item_info_base_price, a.price AS bi_t_item_info_price, "
        "a.sale_price AS bi_t_item_info_sale_price, COALESCE(b.stock_qty, 0) AS stock_qty1 "
        "FROM bi_t_item_info a LEFT OUTER JOIN ic_t_branch_stock b "
        "ON b.item_no = a.item_no AND b.branch_no = :branch WHERE ";
    // "_" and "%" typed by the operator are characters of the name.
    sql += byName ? "(a.item_name LIKE :text ESCAPE '\\' OR a.py_str LIKE :text ESCAPE '\\')"
                  : "a.item_subno = :text";
    return {
        sql + " ORDER BY a.item_no",
        {{"branch", Value(branch)}, {"text", Value(byName ? host::likeContaining(text) : text)}}};
}

}  // namespace stockcheck
