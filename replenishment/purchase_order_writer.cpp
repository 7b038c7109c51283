#include "replenishment/purchase_order_writer.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "host/db/busy.h"
#include "host/db/column_limits.h"
#include "host/db/row_set.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/value/value.h"

namespace replenishment {

using host::Decimal;
using host::Value;

namespace {

// The line's own words for the messages that name it.
std::string lineName(const PurchaseLine& line) {
    return "第" + std::to_string(line.row) + "行商品[" + line.item + "]";
}

// `value` as the order line's column `column` keeps it, or the refusal
// naming the line and the figure when the column cannot hold it.
host::Result<Value> kept(const host::db::TableLimits& limits, const PurchaseLine& line,
                         const char* column, const char* label, const Value& value) {
    const host::db::ColumnLimit* limit = limits.find(column);
    if (!limit) return value;
    host::db::ColumnFit fit = host::db::fitColumn(*limit, value);
    if (!fit.fits())
        return host::Status::refusal(
            host::db::columnRefusalText(lineName(line), label, fit.refusal));
    return std::move(fit.value);
}

// The price and unit (bi_t_item_info) of the lines' items, by item code, in
// one statement whatever the items; a missing item is absent. The
// database's failure (the transaction keeps it).
host::Result<std::map<std::string, std::vector<Value>>> itemMaster(
    host::db::Transaction& tx, const std::vector<const PurchaseLine*>& lines) {
    std::set<std::string> unique;
    for (const PurchaseLine* line : lines) unique.insert(line->item);
    host::db::RowSet items({{"item_no", host::db::RowSet::Kind::Text}});
    for (const std::string& item : unique) items.text(item);
    std::map<std::string, std::vector<Value>> master;
    if (tx.executeRows("SELECT item_no, price, unit_no FROM bi_t_item_info WHERE item_no IN "
                       "(SELECT r.item_no FROM :rows AS r)",
                       items, {}, [&](const host::db::Statement& row) {
                           if (row.columnIsNull(0)) return;
                           master[row.column(0).toString()] = {row.column(1), row.column(2)};
                       }) != host::db::kSqlOk)
        return tx.status();
    return master;
}

}  // namespace

PurchaseOrderWriter::PurchaseOrderWriter(host::db::Transaction& tx, NumberSource drawNumber)
    : tx_(tx), drawNumber_(std::move(drawNumber)) {}

bool PurchaseOrderWriter::takes(const PurchaseOrder& order, const PurchaseLine& line) {
    if (line.item.empty() || !line.ticked || !line.quantity) return false;
    if (line.branch != order.branch) return false;
    if (order.road == OrderRoad::PerSupplier)
        return line.supplier == order.supplier && *line.quantity > Decimal(0);
    return !line.quantity->isZero() && *line.quantity >= order.threshold;
}

host::Status PurchaseOrderWriter::databaseFailure() const {
    // Another workstation's write held the database past the busy timeout:
    // said in the operator's words, the database's code kept.
    return host::db::databaseFailure(tx_, kOrderDatabaseBusy);
}

host::Result<std::optional<WrittenOrder>> PurchaseOrderWriter::write(
    const PurchaseOrder& order, const std::vector<PurchaseLine>& lines) {
    std::vector<const PurchaseLine*> taken;
    for (const PurchaseLine& line : lines)
        if (takes(order, line)) taken.push_back(&line);
    if (taken.empty()) return std::optional<WrittenOrder>();

    // The unit rolls back whatever was written when it ends uncommitted.
    host::db::UnitOfWork unit(tx_, host::db::StrayWork::Discard);
    if (!unit.started()) return databaseFailure();

    host::Result<std::string> number =
        drawNumber_ ? drawNumber_() : host::Result<std::string>(host::Status::failure(""));
    if (!number || number->empty()) {
        // A failed write of the counter in the database's words; anything
        // else as the number that could not be had.
        if (tx_.sqlerrtext().empty()) return host::Status::failure("取单据号失败！");
        return databaseFailure();
    }
    // The supplier the order is for, read in the unit (its page checked):
    // an order is not written over a supplier that cannot be read.
    if (!order.supplier.empty()) {
        std::vector<Value> supplier;
        if (tx_.selectInto("SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :sup",
                           {{"sup", Value(order.supplier)}}, supplier) == host::db::kSqlFailed)
            return databaseFailure();
    }
    WrittenOrder written;
    written.sheetNo = std::move(number).value();
    host::Result<std::vector<std::vector<Value>>> values =
        lineValues(taken, order.road == OrderRoad::SingleDocument);
    if (!values) return values.status();
    if (host::Status header = writeHeader(written.sheetNo, order); !header) return header;
    if (host::Status wrote = writeLines(written.sheetNo, *values); !wrote) return wrote;
    for (const PurchaseLine* line : taken) written.rows.push_back(line->row);
    if (!unit.commit()) return databaseFailure();
    return std::optional<WrittenOrder>(std::move(written));
}

host::Status PurchaseOrderWriter::writeHeader(const std::string& number,
                                              const PurchaseOrder& order) {
    if (tx_.execute("INSERT INTO co_t_order_main (trans_no, sheet_no, approve_flag, oper_date, "
                    "oper_id, branch_no, other1, coin_code, sale_way, order_man, sup_no, "
                    "p_sheet_no) VALUES ('P', :sheet, '0', :now, :oper, :branch, '', 'RMB', 'A', "
                    "'', :sup, '')",
                    {{"sheet", Value(number)},
                     {"now", Value(order.madeAt)},
                     {"oper", Value(order.operId)},
                     {"branch", Value(order.branch)},
                     {"sup", Value(order.supplier)}}) != host::db::kSqlOk) {
        return databaseFailure();
    }
    return host::Status::success();
}

host::Result<std::vector<std::vector<Value>>> PurchaseOrderWriter::lineValues(
    const std::vector<const PurchaseLine*>& taken, bool single) {
    host::Result<std::map<std::string, std::vector<Value>>> master = itemMaster(tx_, taken);
    if (!master) return databaseFailure();
    const host::Result<host::db::TableLimits> limits =
        host::db::readTableLimits(tx_, "co_t_order_child");
    if (!limits) return databaseFailure();
    std::vector<std::vector<Value>> values;
    values.reserve(taken.size());
    for (const PurchaseLine* taking : taken) {
        const PurchaseLine& line = *taking;
        const auto found = master->find(line.item);
        if (found == master->end())
            return host::Status::failure(lineName(line) + "在商品档案中不存在");
        // The amount is worked from the quantity and price as stored, so
        // that a stored line reads quantity x price = amount.
        host::Result<Value> qty = kept(*limits, line, "order_qnty", "数量", Value(*line.quantity));
        if (!qty) return qty.status();
        const std::optional<Decimal> masterPrice = found->second[0].toDecimal();
        host::Result<Value> price = Value();
        if (masterPrice) price = kept(*limits, line, "in_price", "进价", Value(*masterPrice));
        if (!price) return price.status();
        host::Result<Value> amount = Value();
        if (masterPrice) {
            std::optional<Decimal> product;
            try {
                product = *qty->toDecimal() * *price->toDecimal();
            } catch (const std::overflow_error&) {
                return host::Status::failure(lineName(line) + "的金额超出了数据库能保存的范围！");
            }
            amount = kept(*limits, line, "sub_amount", "金额", Value(*product));
            if (!amount) return amount.status();
        }
        Value unitNo = found->second[1];
        if (!single && unitNo.isNull()) unitNo = Value(std::string());
        values.push_back({Value(line.item), unitNo, *qty, *price, *amount,
                          Value(line.stock.truncated(0).toString()),
                          Value(single ? line.advice.truncated(2).toString() : "")});
    }
    return values;
}

host::Status PurchaseOrderWriter::writeLines(const std::string& number,
                                             const std::vector<std::vector<Value>>& lines) {
    using Kind = host::db::RowSet::Kind;
    // In the order of lineValues(): item, unit, quantity, price, amount,
    // stock, advice.
    host::db::RowSet rows({{"item_no", Kind::Text},
                           {"unit_no", Kind::Text},
                           {"order_qnty", Kind::Number},
                           {"in_price", Kind::Number},
                           {"sub_amount", Kind::Number},
                           {"other2", Kind::Text},
                           {"other3", Kind::Text}});
    for (const std::vector<Value>& line : lines)
        for (const Value& v : line) rows.value(v);
    // One statement whatever the lines.
    if (tx_.executeRows("INSERT INTO co_t_order_child (sheet_no, item_no, unit_no, order_qnty, "
                        "in_price, sub_amount, other1, other2, other3) SELECT :sheet, r.item_no, "
                        "r.unit_no, r.order_qnty, r.in_price, r.sub_amount, '', r.other2, "
                        "r.other3 FROM :rows AS r",
                        rows, {{"sheet", Value(number)}}) != host::db::kSqlOk)
        return databaseFailure();
    return host::Status::success();
}

}  // namespace replenishment
