#include "host/services/item_entry_store.h"

#include <optional>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/choice_rows.h"
#include "host/services/text_helpers.h"
#include "host/value/value.h"

namespace host::services {

Result<std::vector<std::string>> ItemEntryStore::unitsInUse() {
    const Result<ChoiceRows> read =
        readChoiceRows(tx_, {"SELECT DISTINCT unit_no FROM bi_t_item_info "
                             "WHERE unit_no IS NOT NULL AND unit_no <> '' ORDER BY unit_no",
                             {}});
    if (!read) return read.status();
    std::vector<std::string> units;
    units.reserve(read->rows.size());
    for (const std::vector<Value>& row : read->rows) units.push_back(str2str(row[0]));
    return units;
}

Result<std::vector<ItemEntryStore::ItemClass>> ItemEntryStore::classes() {
    const Result<ChoiceRows> read = readChoiceRows(
        tx_, {"SELECT item_clsno, item_clsname FROM bi_t_item_cls WHERE item_flag = '0' "
              "ORDER BY item_clsno",
              {}});
    if (!read) return read.status();
    std::vector<ItemClass> classes;
    classes.reserve(read->rows.size());
    for (const std::vector<Value>& row : read->rows)
        classes.push_back({str2str(row[0]), str2str(row[1])});
    return classes;
}

Result<bool> ItemEntryStore::exists(const std::string& itemNo) {
    const Result<std::optional<Value>> stored = tx_.selectValue(
        "SELECT item_no FROM bi_t_item_info WHERE item_no = :item", {{"item", Value(itemNo)}});
    if (!stored) return stored.status();
    return stored->has_value();
}

Status ItemEntryStore::create(const NewItem& item) {
    const auto orNull = [](const std::string& text) {
        return text.empty() ? Value() : Value(text);
    };
    // Nothing half-done may ride along; the unit rolls back whole as it ends
    // without its commit.
    db::UnitOfWork unit(tx_, db::StrayWork::Discard);
    bool ok = unit.started() &&
              tx_.execute(
                  "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, "
                  "item_size, item_clsno, price, base_price, sale_price, display_flag, "
                  "build_date) VALUES (:item, :subno, :name, :unit, :size, :cls, :price, "
                  ":price, :sale, '1', :now)",
                  {{"item", Value(item.itemNo)},
                   {"subno", orNull(item.subNo)},
                   {"name", Value(item.name)},
                   {"unit", orNull(item.unit)},
                   {"size", orNull(item.size)},
                   {"cls", orNull(item.classNo)},
                   {"price", Value(item.price)},
                   {"sale", Value(item.salePrice)},
                   {"now", Value(item.built)}}) == db::kSqlOk;
    if (ok && !item.barcode.empty() && item.barcode != item.itemNo) {
        ok = tx_.execute(
                 "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) "
                 "VALUES (:barcode, :item, '1')",
                 {{"barcode", Value(item.barcode)}, {"item", Value(item.itemNo)}}) == db::kSqlOk;
    }
    if (ok && unit.commit().ok()) return Status::success();
    return db::databaseFailure(tx_, {});
}

}  // namespace host::services
