#pragma once
// Approval of a stored document (pub_f_approve): marks it approved and turns
// its lines into stock movements, all in one unit of work.
//
// Documents approved here, by header table:
//   ic_t_inout_store_master  the stock documents; the kind is the number's first
//                            two letters (the header's trans_no when those are
//                            not a stock document kind)
//   ic_t_check_master        count sheets ("PD")
//
// The letter, direction and cost rule of each kind are the movement table's
// (host/services/stock_movements.h). What an approval writes:
//   - the header: approve_flag "1", confirm_man (the approving operator) and
//     confirm_date, by an UPDATE that requires approve_flag <> '1' and must
//     change exactly one row, so that of two workstations approving the same
//     document exactly one succeeds;
//   - ic_t_flow, one row per line with an item and a quantity other than 0:
//     voucher_no the sheet number, trans_no the kind's letter, db_no its
//     direction, oper_date the approval time, oper_id the approving operator,
//     real_qty the line's quantity, in_price the line price (valid_price),
//     sale_price the retail price (orgi_price), sheet_amount the line amount
//     (sub_amount; price x quantity when that is null), supcust_no the header's;
//   - a transfer ("IO", "G") gives two rows per line: "-" in the sending
//     warehouse (branch_no, with d_branch_no the receiving one) and "+" in the
//     receiving warehouse (branch_no, with d_branch_no the sending one), with
//     the same quantity and amount, so that transfers net to zero;
//   - a count sheet gives one "P" row per line: real_qty the signed difference
//     counted minus the book stock recorded on the line (real_qty - stock_qty),
//     db_no "+" for a gain (or none) and "-" for a loss, sheet_amount the
//     difference at the line's purchase price;
//   - ic_t_branch_stock: every row's quantity moves the warehouse's stock ("+"
//     adds, "-" takes away, "P" adds the signed difference); rows are inserted
//     when missing. The goods a row brings in ("+" with a quantity above 0)
//     move the cost price by the arrival cost of the kind (the movement
//     table's, BranchStock's CostEffect). A cost price is only ever set from
//     a cost, and a known one is never replaced by an unknown one (or 0)
//     because the goods come without a price:
//       - purchase and gift receipts ("A", "E"): the moving average at the
//         line price (valid_price; 0 on a gift receipt), the line price
//         itself where the cost is unknown (null) or the stock not above 0;
//         a line without a price (null) arrives as a customer return does;
//       - other receipts ("O" "+"): the moving average at the line price
//         when above 0, as a receipt's; a line priced 0 or without a price
//         arrives as a customer return does;
//       - count gains ("P" "+"), whose line price is the warehouse's cost:
//         a known cost of stock above 0 stays; otherwise the line's price
//         when above 0, else as a customer return;
//       - transfers ("G", the receiving warehouse): the moving average at
//         the sending warehouse's known cost price, read before its stock
//         moves, so that the value leaving the sender is the value arriving
//         (the chain's stock value is unchanged by a transfer into stock not
//         below 0, but for the cost price's rounding to four places; stock
//         below 0 takes the sender's cost, as a receipt's price); from a
//         sender of unknown cost as a customer return (the transfer's price
//         may be a selling price);
//       - customer returns ("D"), priced at what the customer paid: the
//         warehouse's own known cost stays whatever its stock, else the
//         item's purchase price (bi_t_item_info.price) when above 0, else
//         unknown (null).
//     Stock going out leaves the cost price as it is; a row it creates has
//     no cost price (null), never 0.
//
// Refusals (StatusCode::Refused, nothing written): an empty number, an
// unknown header table, a line holding a quantity, price or amount but no
// item (host/services/itemless_lines.h; named), a document that does not
// exist or is already approved, a stock document other than a count sheet while the stock lock
// "pd_stock" is "1", a header without its warehouse (a transfer also needs a
// receiving warehouse other than the sending one), an "OO" whose direction is
// neither "+" nor "-", a figure the database cannot keep exactly. Any failed
// statement rolls the whole approval back (Busy when another workstation held
// the database, else Failed).
//
// A count sheet's approval runs the step it is given (CountSheetStep: the
// count window's store gives the count module's batch rule) once the header
// passed the refusals and before it reads the lines; given none, the lines
// are booked as stored.
//
// The approval is one unit of work (host::db::UnitOfWork): on a connection
// with nothing open it begins it (BEGIN IMMEDIATE) and commits it. Called
// while a unit of work is open on the transaction (a window that checked the
// stored document and stamped it first), it joins that unit: success then
// means the approval's writes are done and wait for the opener's commit, and
// the opener commits (telling the operator approvalFailureText when that
// commit fails) or, on a failure, lets its unit roll back.

#include <functional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// Messages of the refusals.
namespace approval_text {
inline constexpr const char* kAlreadyApproved = "此单据已审核，不可再对其操作!";
// The database stayed busy with another workstation's write past the busy
// timeout; nothing was written.
inline constexpr const char* kDatabaseBusy =
    "数据库正忙（其他工作站正在写入数据），单据未审核，没有写入任何数据。\r\n请稍后再试一次审核。";
inline constexpr const char* kStockLocked =
    "系统已“锁定”库存，不能审核业务单据！\r\n请在[盘点录入单]审核或解除库存锁定后再审核。";
}  // namespace approval_text

// Whether the stored sheet `sheetNo` of header table `headerTable` is
// approved (approve_flag "1"); false when there is no such sheet or the table
// is no table name, the database's failure when the read failed (which must
// never pass for "not approved").
Result<bool> isSheetApproved(db::Transaction& tx, std::string_view headerTable,
                             std::string_view sheetNo);

// What the operator is told when an approval's statement or commit failed on
// `tx`: the busy message when another workstation held the database, else the
// database's code and text; as a failure, with the database's code.
Status approvalFailure(const db::Transaction& tx);
std::string approvalFailureText(const db::Transaction& tx);

// What the approval of count sheet `sheetNo` does inside its unit of work
// before it reads the lines: the count module's batch rule
// (stockcheck/count_batch.h), which may change how lines are booked. Its
// failure stops the approval and is what the operator is told.
using CountSheetStep = std::function<Status(db::Transaction& tx, const std::string& sheetNo)>;

class Approval {
  public:
    Approval(db::Transaction& tx, DateTime now, std::string operid, CountSheetStep countStep = {})
        : tx_(tx), now_(now), operid_(std::move(operid)), countStep_(std::move(countStep)) {}

    // Success: approved. A failure's message is what the operator is told:
    // the refusal (StatusCode::Refused, nothing written), the count step's
    // failure, or approvalFailureText of the database's failure, whose code
    // (Busy or Failed) and database code the failure keeps.
    Status approve(std::string_view sheetNo, std::string_view headerTable);

  private:
    Status approveStockDocument(const std::string& sheetNo);
    Status approveCountSheet(const std::string& sheetNo);
    // The header's approval stamp; "already approved" when another
    // workstation was first.
    Status markApproved(const std::string& table, const std::string& sheetNo);
    Status databaseFailure() const;

    db::Transaction& tx_;
    DateTime now_;
    std::string operid_;
    CountSheetStep countStep_;
};

}  // namespace host::services
