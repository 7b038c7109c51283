/*
 * Reads the lists the new-item entry offers and writes a new item into the item master through the
 * transaction it was built with. Units and classes come through readChoiceRows, and exists asks
 * for the item code exactly as given. create first checks and fits each field against the column
 * limits of bi_t_item_info. It then writes the item row and, when needed, its second bar code
 * inside one unit of work, which is kept only if every insert and the commit succeed.
 */
#include "host/services/item_entry_store.h"

#include <optional>

#include "host/db/busy.h"
#include "host/db/column_limits.h"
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
    // Each row holds the one selected column; the SQL already drops null and empty units, and
    // DISTINCT keeps each unit once.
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
    // Only classes with item_flag '0' are read, ordered by code, so the entry offers them in that
    // order.
    for (const std::vector<Value>& row : read->rows)
        classes.push_back({str2str(row[0]), str2str(row[1])});
    return classes;
}

Result<bool> ItemEntryStore::exists(const std::string& itemNo) {
    const Result<std::optional<Value>> stored = tx_.selectValue(
        "SELECT item_no FROM bi_t_item_info WHERE item_no = :item", {{"item", Value(itemNo)}});
    if (!stored) return stored.status();
    // A row of any kind means the code is taken; the code is compared exactly as passed, with no
    // trimming here.
    return stored->has_value();
}

Status ItemEntryStore::create(const NewItem& item) {
    // Empty optional texts are bound as SQL null; the item code and name are bound as given, even
    // when empty.
    const auto orNull = [](const std::string& text) {
        return text.empty() ? Value() : Value(text);
    };
    // Each value as its column keeps it (prices rounded to the column's
    // places), or the field its column cannot hold refused before the unit
    // begins.
    const Result<db::TableLimits> limits = db::readTableLimits(tx_, "bi_t_item_info");
    // Without the table's limits nothing is written, and the database's failure is returned.
    if (!limits) return db::databaseFailure(tx_, {});
    struct Field {
        const char* column;
        const char* label;
        Value value;
    };
    Field fields[] = {{"item_no", "商品编码", Value(item.itemNo)},
                      {"item_subno", "自定义码", orNull(item.subNo)},
                      {"item_name", "商品名称", Value(item.name)},
                      {"unit_no", "单位", orNull(item.unit)},
                      {"item_size", "规格", orNull(item.size)},
                      {"item_clsno", "类别", orNull(item.classNo)},
                      {"price", "进价", Value(item.price)},
                      {"sale_price", "零售价", Value(item.salePrice)}};
    // A column the limits do not list passes unchanged. The first field that does not fit stops
    // the write with a refusal naming its label, before the unit of work begins.
    for (Field& field : fields) {
        const db::ColumnLimit* limit = limits->find(field.column);
        if (!limit) continue;
        db::ColumnFit fit = db::fitColumn(*limit, field.value);
        if (!fit.fits())
            return Status::refusal(db::columnRefusalText("", field.label, fit.refusal));
        // The fitted value replaces the typed one, so a price with more places than the column
        // keeps is bound rounded.
        field.value = std::move(fit.value);
    }
    // Nothing half-done may ride along; the unit rolls back whole as it ends
    // without its commit.
    db::UnitOfWork unit(tx_, db::StrayWork::Discard);
    // The purchase price is bound to both price and base_price, and display_flag is written as '1'
    // so the new item is in use at once.
    bool ok = unit.started() &&
              tx_.execute(
                  "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, "
                  "item_size, item_clsno, price, base_price, sale_price, display_flag, "
                  "build_date) VALUES (:item, :subno, :name, :unit, :size, :cls, :price, "
                  ":price, :sale, '1', :now)",
                  {{"item", fields[0].value},
                   {"subno", fields[1].value},
                   {"name", fields[2].value},
                   {"unit", fields[3].value},
                   {"size", fields[4].value},
                   {"cls", fields[5].value},
                   {"price", fields[6].value},
                   {"sale", fields[7].value},
                   {"now", Value(item.built)}}) == db::kSqlOk;
    // The second bar code row, flagged '1', is written only when a bar code was typed and it
    // differs from the item code.
    if (ok && !item.barcode.empty() && item.barcode != item.itemNo) {
        ok = tx_.execute(
                 "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) "
                 "VALUES (:barcode, :item, '1')",
                 {{"barcode", Value(item.barcode)}, {"item", Value(item.itemNo)}}) == db::kSqlOk;
    }
    // Success needs both inserts and the commit; any other ending returns the database's failure.
    if (ok && unit.commit().ok()) return Status::success();
    return db::databaseFailure(tx_, {});
}

}  // namespace host::services
