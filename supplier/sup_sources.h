#pragma once
// The movements a supplier settlement collects, read from the database one
// query per source: for one supplier (its number bound and compared with
// "=") or for every supplier at once, so an all-suppliers run reads each
// source once. The queries, and every other read of a run, are the data view
// definitions st_d_sup_src_* (views/supplier/), found by name through the
// run's definition lookup before anything is read. Warehouses, items and
// suppliers come out as the run's codes; the supplier a movement belongs to is the flow's own
// supplier for receipts and returns, the item's main supplier (from the item master the run read
// first) for everything else.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/definition.h"
#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/services/stock_movements.h"
#include "host/value/status.h"
#include "settle_core/movement_rules.h"
#include "settle_core/range_read_plan.h"
#include "supplier/sup_codes.h"
#include "supplier/sup_period.h"
#include "supplier/sup_result.h"
#include "supplier/sup_texts.h"

namespace supplier {

// The eight collection sources, in the order a run collects them.
enum class Source { Pi, In, Pos, Sm, Sale, Rtn, Check, Deploy };
inline constexpr Source kSources[] = {Source::Pi,   Source::In,  Source::Pos,   Source::Sm,
                                      Source::Sale, Source::Rtn, Source::Check, Source::Deploy};

// The pass of the supplier ledger that counts a source's rows: the movement
// table (host/services/stock_movements.h) says which movements it counts.
settle::Pass passOf(Source source);
// Whether the source's rows come from the one scan of the stock flow (the
// others read the approved documents).
bool readsFlow(Source source);
// The codes of the movements a source definition reads, bound to it whole as
// :as_moves: those the movement table gives the source's pass; of the flow
// scan, those of every flow source. With `lotsOnly`, those of them that are
// a supplier's lots alone (bound as :as_lots of the one-supplier scan).
std::string sourceMoves(Source source, bool lotsOnly = false);
std::string flowMoves(bool lotsOnly = false);
// The source definition a source reads, for a run of every supplier or of
// one.
const char* sourceDefinition(Source source, bool oneSupplier);

// Finds a data view definition by name; nullptr when there is none.
using DefinitionLookup =
    std::function<std::shared_ptr<const host::dataview::Definition>(const std::string& name)>;

// The statements of a run, taken from their definitions: the one flow scan
// and the three document sources (In, Sm, Rtn), and the previous period's
// rows the carry-forward takes, for one supplier or for every supplier; the
// item master read first; the sharing's reads of the items the collection
// did not see whole (every supplier's receipts and returns, gift receipts,
// wholesale, customer returns, till sales); every supplier's previous
// closing; the price changes; the suppliers a run can settle.
struct SourceStatements {
    std::string flow;
    std::string in, sm, rtn;
    std::string opening;
    std::string items;
    std::string shareReceipts, shareGifts, shareWholesale, shareReturns, sharePos;
    std::string previous;
    std::string adjust;
    std::string suppliers;
    [[nodiscard]] const std::string& of(Source source) const;
};
// The statements of a run; the failure names the definition that is missing
// or has no query.
host::Result<SourceStatements> sourceStatements(const DefinitionLookup& definitions,
                                                bool oneSupplier);

// One source row, with the columns its pass reads.
struct Movement {
    Code sup = kNoCode;  // the supplier it belongs to; kNoCode: none (item not in the master)
    Key key = 0;         // warehouse and item
    Text letter;         // trans_no (receipts) or db_no (transfers)
    Text voucher_no;     // document number (receipts)
    std::string_view oper_date;  // "yyyy-mm-dd hh:mm:ss" (receipts); valid during the call
    Num qty;                     // real_qty
    Num price;                   // unit price (receipts, customer returns, point of sale)
    Num amount;                  // amount (receipts, wholesale)
};

using MovementSink = std::function<void(const Movement&)>;

// A stock-flow row as the one flow scan reads it.
struct FlowRow {
    Movement m;  // sup is the supplier the row belongs to; letter holds trans_no
    // The movement table's row of trans_no (in capitals); nullptr for a code
    // that is no letter of it.
    const host::services::StockMovement* movement = nullptr;
    Text db_no;
    Code flowSup = kNoCode;  // ic_t_flow.supcust_no; kNoCode when null
    Code mainSup = kNoCode;  // the item's main supplier
    Num sheet_amount;
};
using FlowSink = std::function<void(const FlowRow&)>;

// The movement table's row of a movement code (trans_no, in any case);
// nullptr for a code that is no letter of the table.
const host::services::StockMovement* movementOfCode(std::string_view trans);

// The source a flow row belongs to by the pass the movement table gives its
// letter and direction: receipts and returns, point-of-sale sales, other
// issues, stock checks, transfers; false for any other row.
bool flowSource(const FlowRow& row, Source& source);

// What the readers need of the run: its codes and each item's main supplier
// (by item code; kNoCode for an item missing from the master).
struct SourceCodes {
    Codes& codes;
    const std::vector<Code>& mainSupplier;
    [[nodiscard]] Code mainOf(Code item) const {
        return item < mainSupplier.size() ? mainSupplier[item] : kNoCode;
    }
};

// Reads the stock flow of the range once for the five flow passes: for one
// supplier its receipts and returns, every receipt and return of its items
// (for the sharing) and their other movements; with `supNo` null every row
// of those letters. The range is read as its read plan says
// (settle_core/range_read_plan.h). The database's failure when the read
// failed.
host::Status readFlow(host::db::Transaction& tx, const SourceStatements& sql,
                      const settle::Period& period, const std::string* supNo,
                      const SourceCodes& codes, const FlowSink& sink);

// Reads one document source (In, Sm or Rtn) over the period's date range;
// `supNo` null reads every row (items missing from the master included),
// else the rows of the supplier's items. The database's failure when the
// read failed.
host::Status readSource(host::db::Transaction& tx, const SourceStatements& sql, Source source,
                        const settle::Period& period, const std::string* supNo,
                        const SourceCodes& codes, const MovementSink& sink);

// A number column: null stays null; anything else reads back to four places.
Num numberColumn(const host::db::Statement& st, int col);

// Interns a column's text, remembering the last one: rows of one source often
// repeat the warehouse or item of the row before.
class ColumnCode {
  public:
    explicit ColumnCode(Interner& interner) : interner_(interner) {}
    Code operator()(std::string_view text) {
        if (last_ != kNoCode && text == lastText_) return last_;
        last_ = interner_.intern(text);
        lastText_.assign(text);
        return last_;
    }

  private:
    Interner& interner_;
    Code last_ = kNoCode;
    std::string lastText_;
};

}  // namespace supplier
