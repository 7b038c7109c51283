#include "host/services/approval.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "host/db/busy.h"
#include "host/db/db_codes.h"
#include "host/db/exact_storage.h"
#include "host/db/row_set.h"
#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/services/branch_stock_moves.h"
#include "host/services/count_difference.h"
#include "host/services/itemless_lines.h"
#include "host/services/stock_movements.h"
#include "host/services/system_variables.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::services {
namespace {

constexpr std::string_view kStockHeader = "ic_t_inout_store_master";
constexpr std::string_view kCountHeader = "ic_t_check_master";

// The movement of a stock document: that of the kind its number begins
// with, else that of the letter its header was saved with.
const StockMovement* movementOf(const std::string& sheetNo, const std::string& transNo) {
    auto stockDocument = [](const StockMovement* m) {
        return m && m->origin == MovementOrigin::StockDocument ? m : nullptr;
    };
    if (const StockMovement* m = stockDocument(movementOfKind(asciiUpper(sheetNo.substr(0, 2)))))
        return m;
    return transNo.size() == 1 ? stockDocument(movementOfLetter(transNo[0])) : nullptr;
}

struct FlowRow {
    char letter;
    char direction;
    std::string branch;
    Value otherBranch;
    Value supcust;
    std::string item;
    Decimal qty;
    Decimal inPrice;
    Decimal salePrice;
    Decimal amount;
    long line = 0;  // the document line it comes from (1 = the first)
    // The line's price as stored (nullopt: null; inPrice holds it as 0).
    std::optional<Decimal> linePrice;
    // What the row does to the warehouse's cost price, at which price; the
    // item's purchase price where neither the row nor the warehouse knows a
    // cost.
    CostEffect cost = CostEffect::Keeps;
    std::optional<Decimal> costPrice;
    std::optional<Decimal> fallbackPrice;
};

std::optional<Decimal> aboveZero(const std::optional<Decimal>& price) {
    return price && price->sign() > 0 ? price : std::nullopt;
}

// The prices the goods of a document come in at, read before anything of it
// is written (so a transfer's sending warehouse is read before its stock
// moves): the senders' cost from the stock rows as read, the items' purchase
// prices in one statement.
class ArrivalPrices {
  public:
    ArrivalPrices(db::Transaction& tx, const BranchStockMoves& stock) : tx_(tx), stock_(stock) {}

    // Sets what each row does to the cost price under `rule`; the failure of
    // a read. Only costs price the goods: a receipt's line price, an other
    // receipt's price above 0, a count line's price (the warehouse's cost),
    // a sender's known cost; a customer's price (KnownCost) and a transfer's
    // line price are none. Goods that come with a cost average with the
    // stock they join.
    Status price(std::vector<FlowRow>& rows, ArrivalCost rule) {
        std::vector<FlowRow*> withoutCost;
        for (FlowRow& r : rows) {
            const bool arrival = r.direction == '+' && r.qty.sign() > 0;
            if (!arrival || rule == ArrivalCost::None) continue;
            const std::optional<Decimal> cost = costCarried(r, rule);
            if (cost && rule != ArrivalCost::LinePrice) {
                r.cost = CostEffect::Averages;
                r.costPrice = cost;
                continue;
            }
            r.cost = CostEffect::Arrives;
            r.costPrice = cost;
            withoutCost.push_back(&r);
        }
        if (withoutCost.empty()) return Status::success();
        std::vector<std::string> items;
        items.reserve(withoutCost.size());
        for (const FlowRow* r : withoutCost) items.push_back(r->item);
        Result<std::map<std::string, std::optional<Decimal>>> prices = itemPrices(items);
        if (!prices) return prices.status();
        for (FlowRow* r : withoutCost) {
            const auto found = prices->find(r->item);
            if (found != prices->end()) r->fallbackPrice = aboveZero(found->second);
        }
        return Status::success();
    }

  private:
    // The cost the goods of row `r` come with under `rule`; nullopt for
    // goods without one.
    [[nodiscard]] std::optional<Decimal> costCarried(const FlowRow& r, ArrivalCost rule) const {
        switch (rule) {
            case ArrivalCost::MovingAverage:
                return r.linePrice;
            case ArrivalCost::PricedAverage:
            case ArrivalCost::LinePrice:
                return aboveZero(r.linePrice);
            case ArrivalCost::SenderCost:
                return stock_.costAsRead({str2str(r.otherBranch), r.item});
            case ArrivalCost::None:
            case ArrivalCost::KnownCost:
                break;
        }
        return std::nullopt;
    }

    // The items' purchase prices (bi_t_item_info.price; nullopt when null),
    // in one statement whatever the items; an item missing from the item
    // master is absent.
    Result<std::map<std::string, std::optional<Decimal>>> itemPrices(
        std::vector<std::string> items) {
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        db::RowSet wanted({{"item_no", db::RowSet::Kind::Text}});
        for (const std::string& item : items) wanted.text(item);
        std::map<std::string, std::optional<Decimal>> prices;
        if (tx_.executeRows("SELECT item_no, price FROM bi_t_item_info WHERE item_no IN "
                            "(SELECT r.item_no FROM :rows AS r)",
                            wanted, {}, [&](const db::Statement& row) {
                                prices[trimBlanks(str2str(row.column(0)))] =
                                    row.columnIsNull(1) ? std::nullopt : row.column(1).toDecimal();
                            }) != db::kSqlOk)
            return tx_.status();
        return prices;
    }

    db::Transaction& tx_;
    const BranchStockMoves& stock_;
};

// The first flow row whose figures the database could not keep exactly (a
// computed amount past 15 significant digits); nullptr when there is none.
const FlowRow* notExact(const std::vector<FlowRow>& rows) {
    for (const FlowRow& r : rows) {
        for (const Decimal* d : {&r.qty, &r.inPrice, &r.salePrice, &r.amount})
            if (!db::storesExactly(*d)) return &r;
    }
    return nullptr;
}

std::string notExactReason(const std::string& sheetNo, const FlowRow& row) {
    return "单据[" + sheetNo + "]第" + std::to_string(row.line) + "行的金额或数量超过" +
           std::to_string(db::kExactDigits) + "位数字，数据库不能精确保存，不能审核！";
}

// A refusal: nothing is committed, the unit (or its opener's) rolls back as
// it ends.
Status refuse(std::string reason) {
    return Status::refusal(std::move(reason));
}

// The one reader of a document's lines: `sql` (its lines of :sheet, in
// flow_id order) run for `sheetNo`, each line handed to `take` with its
// number from 1. False when the read failed (the transaction holds why).
bool readLines(db::Transaction& tx, const char* sql, const std::string& sheetNo,
               const std::function<void(const std::vector<Value>& line, long lineNo)>& take) {
    db::Cursor lines = tx.declare(sql);
    if (lines.open({{"sheet", Value(sheetNo)}}) != db::kSqlOk) return false;
    std::vector<Value> line;
    long lineNo = 0;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = lines.fetch(line)) == db::kSqlOk) take(line, ++lineNo);
    lines.close();
    return rc != db::kSqlFailed;
}

}  // namespace

Result<bool> isSheetApproved(db::Transaction& tx, std::string_view headerTable,
                             std::string_view sheetNo) {
    if (!host::isIdentifier(headerTable)) return false;
    const Result<std::optional<Value>> flag = tx.selectValue(
        "SELECT approve_flag FROM " + std::string(headerTable) + " WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}});
    if (!flag) return flag.status();
    return flag->has_value() && str2str(**flag) == "1";
}

Status Approval::databaseFailure() const {
    return approvalFailure(tx_);
}

Status approvalFailure(const db::Transaction& tx) {
    // Another workstation held the database past the busy timeout: nothing
    // was written, and the same approval can simply be tried again.
    // The database's code follows only a failure of the database: one of
    // the client library's own is its reason alone.
    if (tx.sqldbcode() == db::kDbClientFailure)
        return db::databaseFailure(tx, approval_text::kDatabaseBusy, "单据审核失败！\r\n\n");
    return db::databaseFailure(
        tx, approval_text::kDatabaseBusy,
        "单据审核失败！\r\n\n代码：" + std::to_string(tx.sqldbcode()) + "\r\n错误信息：");
}

std::string approvalFailureText(const db::Transaction& tx) {
    return approvalFailure(tx).message();
}

Status Approval::approve(std::string_view sheetNoIn, std::string_view headerTable) {
    const std::string sheetNo = trimBlanks(std::string(sheetNoIn));
    if (sheetNo.empty()) return refuse("单据号为空，不能审核！");
    if (headerTable != kStockHeader && headerTable != kCountHeader) {
        return refuse("不能审核此类单据：" + std::string(headerTable));
    }
    db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure();
    // A stored line holding figures but no item is no movement: refused.
    const Result<std::optional<long>> itemless = firstItemlessLine(tx_, headerTable, sheetNo);
    if (!itemless) return databaseFailure();
    if (*itemless) return refuse(itemlessLineNotApproved(sheetNo, **itemless));
    Status done =
        headerTable == kStockHeader ? approveStockDocument(sheetNo) : approveCountSheet(sheetNo);
    // A refusal or a failure commits nothing: the unit rolls back as it ends
    // (a joined unit is rolled back by its opener, who reads the result).
    if (!done.ok()) return done;
    if (!unit.commit()) return databaseFailure();
    return done;
}

Status Approval::markApproved(const std::string& table, const std::string& sheetNo) {
    // The table name is one of the two constants above, never outside input.
    db::SqlCode rc =
        tx_.execute("UPDATE " + table +
                        " SET approve_flag = '1', confirm_man = :oper, confirm_date = :now "
                        "WHERE sheet_no = :sheet AND COALESCE(approve_flag, '0') <> '1'",
                    {{"oper", Value(operid_)}, {"now", Value(now_)}, {"sheet", Value(sheetNo)}});
    if (rc != db::kSqlOk) return databaseFailure();
    if (tx_.sqlnrows() != 1) return refuse(approval_text::kAlreadyApproved);
    return Status::success();
}

namespace {

// The warehouse rows the flow rows move.
std::vector<StockKey> stockKeys(const std::vector<FlowRow>& rows) {
    std::vector<StockKey> keys;
    keys.reserve(rows.size());
    for (const FlowRow& r : rows) keys.emplace_back(r.branch, r.item);
    return keys;
}

// Works out every row's move of branch stock, in the rows' order; the failure
// of a stock the database could not keep exactly.
Status moveStock(BranchStockMoves& stock, const std::vector<FlowRow>& rows,
                 const StockMovement& movement) {
    const bool counted = movement.direction == MovementDirection::Counted;
    for (const FlowRow& r : rows) {
        const Decimal delta = counted ? r.qty : (r.direction == '+' ? r.qty : -r.qty);
        if (Status moved =
                stock.move({r.branch, r.item}, delta, r.cost, r.costPrice, r.fallbackPrice);
            !moved)
            return moved;
    }
    return Status::success();
}

// Inserts the flow rows, all in one statement; the failure of the statement
// (the transaction keeps it).
Status insertFlowRows(db::Transaction& tx, const std::vector<FlowRow>& rows,
                      const std::string& sheetNo, const DateTime& now, const std::string& operid) {
    using Kind = db::RowSet::Kind;
    db::RowSet flows({{"trans_no", Kind::Text},
                      {"db_no", Kind::Text},
                      {"branch_no", Kind::Text},
                      {"d_branch_no", Kind::Text},
                      {"supcust_no", Kind::Text},
                      {"item_no", Kind::Text},
                      {"real_qty", Kind::Number},
                      {"in_price", Kind::Number},
                      {"sale_price", Kind::Number},
                      {"sheet_amount", Kind::Number}});
    for (const FlowRow& r : rows) {
        flows.text(std::string(1, r.letter))
            .text(std::string(1, r.direction))
            .text(r.branch)
            .value(r.otherBranch)
            .value(r.supcust)
            .text(r.item)
            .number(r.qty)
            .number(r.inPrice)
            .number(r.salePrice)
            .number(r.amount);
    }
    if (tx.executeRows("INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, "
                       "d_branch_no, supcust_no, item_no, oper_date, real_qty, in_price, "
                       "sale_price, sheet_amount, oper_id) SELECT :sheet, r.trans_no, r.db_no, "
                       "r.branch_no, r.d_branch_no, r.supcust_no, r.item_no, :now, r.real_qty, "
                       "r.in_price, r.sale_price, r.sheet_amount, :oper FROM :rows AS r",
                       flows,
                       {{"sheet", Value(sheetNo)}, {"now", Value(now)}, {"oper", Value(operid)}}) !=
        db::kSqlOk)
        return tx.status();
    return Status::success();
}

// Writes the flow rows of `movement` and moves branch stock: the moves
// worked out on the rows as `stock` read them, then the flow rows and the
// stock rows written, each in one statement whatever the rows.
// The failure of the statement that failed, or of a stock the database
// could not keep exactly (the transaction keeps its status).
Status writeMovements(db::Transaction& tx, BranchStockMoves& stock,
                      const std::vector<FlowRow>& rows, const std::string& sheetNo,
                      const DateTime& now, const std::string& operid,
                      const StockMovement& movement) {
    if (Status moved = moveStock(stock, rows, movement); !moved) return moved;
    if (Status flows = insertFlowRows(tx, rows, sheetNo, now, operid); !flows) return flows;
    return stock.write();
}

// Whether the stock lock "pd_stock" is "1".
Result<bool> stockLocked(db::Transaction& tx) {
    const Result<std::optional<std::string>> flag = SystemVariables(tx).get(kStockLockVariable);
    if (!flag) return flag.status();
    return flag->value_or(std::string()) == "1";
}

}  // namespace

Status Approval::approveStockDocument(const std::string& sheetNo) {
    std::vector<Value> h;
    const db::SqlCode rc = tx_.selectInto(
        "SELECT approve_flag, trans_no, db_no, branch_no, d_branch_no, supcust_no "
        "FROM ic_t_inout_store_master WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, h);
    if (rc == db::kSqlFailed) return databaseFailure();
    if (rc == db::kSqlNotFound) return refuse("单据[" + sheetNo + "]不存在，不能审核！");
    if (str2str(h[0]) == "1") return refuse(approval_text::kAlreadyApproved);

    const StockMovement* movement = movementOf(sheetNo, trimBlanks(str2str(h[1])));
    if (!movement) return refuse("单据[" + sheetNo + "]的类型不明，不能审核！");

    const Result<bool> locked = stockLocked(tx_);
    if (!locked) return databaseFailure();
    if (*locked) return refuse(approval_text::kStockLocked);

    const std::string branch = trimBlanks(str2str(h[3]));
    const std::string otherBranch = trimBlanks(str2str(h[4]));
    if (branch.empty()) return refuse("单据[" + sheetNo + "]没有指定仓库，不能审核！");
    const bool transfer = movement->direction == MovementDirection::Transfer;
    char direction = movement->direction == MovementDirection::Out ? '-' : '+';
    if (movement->direction == MovementDirection::Chosen) {
        const std::string own = trimBlanks(str2str(h[2]));
        if (own != "+" && own != "-") {
            return refuse("单据[" + sheetNo + "]的出入库标志不明，不能审核！");
        }
        direction = own[0];
    }
    if (transfer && (otherBranch.empty() || otherBranch == branch)) {
        return refuse("调拨单[" + sheetNo + "]的调入仓库为空或与调出仓库相同，不能审核！");
    }
    const std::string supcustText = trimBlanks(str2str(h[5]));
    const Value supcust = supcustText.empty() ? Value() : Value(supcustText);

    std::vector<FlowRow> rows;
    auto take = [&](const std::vector<Value>& line, long lineNo) {
        const std::string item = trimBlanks(str2str(line[0]));
        const Decimal qty = dec2dec(line[1]);
        if (item.empty() || qty.isZero()) return;
        const Decimal price = dec2dec(line[2]);
        const Decimal amount =
            line[4].isNull() ? (price * qty).rounded(BranchStock::kScale) : dec2dec(line[4]);
        const std::optional<Decimal> linePrice =
            line[2].isNull() ? std::nullopt : std::optional<Decimal>(price);
        FlowRow row{movement->letter,  direction,    branch,      Value(),
                    supcust,           item,         qty,         price,
                    dec2dec(line[3]),  amount,       lineNo,      linePrice,
                    CostEffect::Keeps, std::nullopt, std::nullopt};
        if (transfer) {
            row.direction = '-';
            row.otherBranch = Value(otherBranch);
            rows.push_back(row);
            row.direction = '+';
            row.branch = otherBranch;
            row.otherBranch = Value(branch);
        }
        rows.push_back(row);
    };
    if (!readLines(tx_,
                   "SELECT item_no, in_qty, valid_price, orgi_price, sub_amount "
                   "FROM ic_t_inout_store_detail WHERE sheet_no = :sheet ORDER BY flow_id",
                   sheetNo, take))
        return databaseFailure();
    if (const FlowRow* bad = notExact(rows)) return refuse(notExactReason(sheetNo, *bad));

    BranchStockMoves stock(tx_);
    if (!stock.read(stockKeys(rows))) return databaseFailure();
    if (!ArrivalPrices(tx_, stock).price(rows, movement->arrivalCost)) return databaseFailure();
    if (Status marked = markApproved(std::string(kStockHeader), sheetNo); !marked) return marked;
    if (!writeMovements(tx_, stock, rows, sheetNo, now_, operid_, *movement).ok()) {
        return databaseFailure();
    }
    return Status::success();
}

Status Approval::approveCountSheet(const std::string& sheetNo) {
    const StockMovement& count = *movementOfKind("PD");
    std::vector<Value> h;
    const db::SqlCode rc = tx_.selectInto(
        "SELECT approve_flag, branch_no FROM ic_t_check_master WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, h);
    if (rc == db::kSqlFailed) return databaseFailure();
    if (rc == db::kSqlNotFound) return refuse("单据[" + sheetNo + "]不存在，不能审核！");
    if (str2str(h[0]) == "1") return refuse(approval_text::kAlreadyApproved);
    const std::string branch = trimBlanks(str2str(h[1]));
    if (branch.empty()) return refuse("单据[" + sheetNo + "]没有指定仓库，不能审核！");
    if (countStep_) {
        if (Status stepped = countStep_(tx_, sheetNo); !stepped) return stepped;
    }

    std::vector<FlowRow> rows;
    auto take = [&](const std::vector<Value>& line, long lineNo) {
        const std::string item = trimBlanks(str2str(line[0]));
        if (item.empty()) return;
        const Decimal diff = countDifference(line[1], line[2]);
        const Decimal price = dec2dec(line[3]);
        const std::optional<Decimal> linePrice =
            line[3].isNull() ? std::nullopt : std::optional<Decimal>(price);
        rows.push_back(FlowRow{count.letter, diff.sign() < 0 ? '-' : '+', branch, Value(), Value(),
                               item, diff, price, dec2dec(line[4]),
                               (diff * price).rounded(BranchStock::kScale), lineNo, linePrice,
                               CostEffect::Keeps, std::nullopt, std::nullopt});
    };
    if (!readLines(tx_,
                   "SELECT item_no, real_qty, stock_qty, in_price, sale_price "
                   "FROM ic_t_check_detail WHERE sheet_no = :sheet ORDER BY flow_id",
                   sheetNo, take))
        return databaseFailure();
    if (const FlowRow* bad = notExact(rows)) return refuse(notExactReason(sheetNo, *bad));

    BranchStockMoves stock(tx_);
    if (!stock.read(stockKeys(rows))) return databaseFailure();
    if (!ArrivalPrices(tx_, stock).price(rows, count.arrivalCost)) return databaseFailure();
    if (Status marked = markApproved(std::string(kCountHeader), sheetNo); !marked) return marked;
    if (!writeMovements(tx_, stock, rows, sheetNo, now_, operid_, count).ok())
        return databaseFailure();
    return Status::success();
}

}  // namespace host::services
