#pragma once
// The movements a supplier settlement collects, read from the database one
// query per source: for one supplier (its number bound and compared with
// "=") or for every supplier at once (each row names the supplier it belongs
// to), so an all-suppliers run reads each source once.

#include <functional>
#include <string>

#include "host/db/transaction.h"
#include "supplier/sup_period.h"
#include "supplier/sup_result.h"

namespace supplier {

// The eight collection sources, in the order a run collects them.
enum class Source { Pi, In, Pos, Sm, Sale, Rtn, Check, Deploy };
inline constexpr Source kSources[] = {Source::Pi,   Source::In,  Source::Pos,   Source::Sm,
                                      Source::Sale, Source::Rtn, Source::Check, Source::Deploy};

// One source row, with the columns its pass reads.
struct Movement {
    std::string sup_no;     // the supplier the movement belongs to
    std::string branch_no;  // warehouse
    std::string item_no;
    Text letter;            // trans_no (receipts) or db_no (transfers)
    Text voucher_no;        // document number (receipts)
    std::string oper_date;  // "yyyy-mm-dd hh:mm:ss" (receipts)
    Num qty;                // real_qty
    Num price;              // unit price (receipts, customer returns, point of sale)
    Num amount;             // amount (receipts, wholesale)
};

using MovementSink = std::function<void(const Movement&)>;

// A stock-flow row as the one flow scan reads it: the flow's own supplier
// (receipts), the item's main supplier (null when the item is not in the
// master), the letter and direction.
struct FlowRow {
    Movement m;         // sup_no is left empty; letter holds trans_no
    std::string trans;  // trans_no in capitals
    Text db_no;
    Text flow_sup;  // ic_t_flow.supcust_no
    Text main_sup;  // bi_t_item_info.sup_no
    Num sheet_amount;
};
using FlowSink = std::function<void(const FlowRow&)>;

// The pass a flow row belongs to: receipts and returns, point-of-sale sales,
// other issues, stock checks, transfers; false for any other row.
bool flowSource(const FlowRow& row, Source& source);

// Reads the stock flow of the range once for the five flow passes: for one
// supplier its receipts and returns, every receipt and return of its items
// (for the sharing) and their other movements;
// with `supNo` null every row of those letters. 0 or -1.
int readFlow(host::db::Transaction& tx, const SupPeriod& period, const std::string* supNo,
             const FlowSink& sink);

// Reads one document source (In, Sm or Rtn) over the period's date range;
// `supNo` null reads every supplier's rows. 0 on success, -1 when the query failed (the transaction
// holds the error).
int readSource(host::db::Transaction& tx, Source source, const SupPeriod& period,
               const std::string* supNo, const MovementSink& sink);

// A number column: null stays null; anything else reads back to four places.
Num numberColumn(const host::db::Statement& st, int col);

}  // namespace supplier
