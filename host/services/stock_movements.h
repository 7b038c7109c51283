#pragma once
// The stock movements, one table: every kind of movement the stock flow
// (ic_t_flow) holds, with the document kind that makes it, its letter
// (trans_no, also the letter of the document's header), its direction
// (db_no), and the pass of each settlement that counts it. The document
// form writes the letter and direction of its kind from here, the approval
// turns a document into the flow rows here described, and both settlements
// read a pass's movements through the list of codes built here, bound whole
// to their source definitions (views/settlement/st_d_jxc_settle_*,
// views/supplier/st_d_sup_src_*). A new kind of movement is one row here.
//
// A list of codes is a JSON array of texts: the letter alone where a pass
// counts the letter's movements of either direction ("A"), the letter and the
// direction where it counts those of one direction only ("O+"). A definition
// takes the movements of such a list :as_moves as
//   trans_no IN (SELECT substr(value, 1, 1) FROM json_each(:as_moves))
//   AND (trans_no IN (SELECT value FROM json_each(:as_moves))
//        OR trans_no || db_no IN (SELECT value FROM json_each(:as_moves)))
// (the first term lets the database find the letters through its index).

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace host::services {

// Where the movements of a kind come from.
enum class MovementOrigin : uint8_t {
    StockDocument,  // an approved stock document (ic_t_inout_store_master)
    CountSheet,     // an approved count sheet (ic_t_check_master)
    Elsewhere,      // written by other parts of the system (wholesale, till)
};

// The direction (db_no) of a kind's movements.
enum class MovementDirection : uint8_t {
    In,        // "+"
    Out,       // "-"
    Chosen,    // the document's own, "+" or "-", as the operator chose it
    Transfer,  // "-" in the sending and "+" in the receiving warehouse; the
               // document's header records "+"
    Counted,   // the count's difference: "+" for a gain (or none), "-" for a loss
};

// What the goods a movement brings in ("+") do to the receiving warehouse's
// cost price (host/services/branch_stock.h). A cost price is only ever set
// from a cost: a receipt's purchase price, an other receipt's price, a
// transfer sender's known cost, the warehouse's own known cost, the item's
// purchase price; never from a selling price. A cost moves with the goods:
// goods that come with a cost average with the stock there by quantity, so
// a transfer moves value from one warehouse to the other and makes none. A
// known cost price is never replaced by an unknown one (or by 0) because the
// goods come without a price. Nothing a movement takes out changes a known
// cost price.
enum class ArrivalCost : uint8_t {
    None,           // the movement brings nothing in
    MovingAverage,  // a receipt: the moving average at the line's purchase
                    // price (0 on a gift receipt); a line without a price
                    // arrives as KnownCost does
    PricedAverage,  // an other receipt: the moving average at the line's
                    // price when above 0 (the price it came in at); a line
                    // priced 0 or without a price arrives as KnownCost does
    LinePrice,      // a count's gain, whose line price is the warehouse's
                    // cost at the count: a known cost of stock above 0
                    // stays; otherwise the line's price when above 0, else
                    // as KnownCost
    SenderCost,     // a transfer: the moving average at the sending
                    // warehouse's known cost, read before its stock moves;
                    // from a sender of unknown cost as KnownCost (the
                    // transfer's line price may be a selling price)
    KnownCost,      // goods whose price is no cost (a customer return, at
                    // what the customer paid): the warehouse's own known
                    // cost stays, else the item's purchase price when above
                    // 0, else unknown
};

// The two settlements, each a ledger of its own result rows.
enum class Ledger : uint8_t {
    Stock,     // the daily and the period settlement
    Supplier,  // the supplier settlement
};

// The collection passes of the settlements, each over one kind of movement.
enum class Pass : uint8_t {
    None,         // counted by no pass of the ledger
    Receipts,     // purchase receipts and returns, and other receipts
    PointOfSale,  // till sales
    Issues,       // wholesale and other issues of the stock flow
    Checks,       // stock-check differences
    Transfers,    // transfers between warehouses
    // The supplier ledger's passes over the approved documents and the
    // flow's other issues, which the stock ledger counts within the passes
    // above.
    OtherReceipts,    // gift receipts and other receipts (documents)
    Wholesale,        // wholesale lines (wholesale sheets)
    OtherIssues,      // other issues of the stock flow
    CustomerReturns,  // customer returns (documents)
};

struct StockMovement {
    std::string_view kind;  // the document kind that makes it ("PI"); "" when
                            // no document of this module makes it
    char letter;            // trans_no
    MovementOrigin origin;
    MovementDirection direction;
    // What its arrivals do to the receiving warehouse's cost price.
    ArrivalCost arrivalCost;
    // The goods come from, or go back to, the supplier the movement names:
    // the supplier settlement gives the movement to that supplier (any other
    // to the item's main supplier), and its sharing of sales counts it as
    // that supplier's lot.
    bool supplierLot;
    Pass stockIn, stockOut;        // the stock ledger's pass of its "+" and of its "-" movements
    Pass supplierIn, supplierOut;  // the supplier ledger's
    // The stock ledger's pass that also counts its "+" movements in the
    // period settlement of the client edition "vrlq" (Pass::None: none).
    // That edition counts the transfers in as purchases: its receipt pass
    // reads them as well, and its rules post nothing for them in stockIn's
    // pass (settle_core/movement_rules.cpp).
    Pass stockInEdition;

    [[nodiscard]] Pass pass(Ledger ledger, char dbNo) const;
    // The header's db_no a document of the kind records: "+" or "-", "" where
    // the operator chooses it.
    [[nodiscard]] std::string_view headerDirection() const;
    [[nodiscard]] std::string letterText() const { return std::string(1, letter); }
};

// Every movement, the stock documents first in the order of the document
// form's kinds.
std::span<const StockMovement> stockMovements();

// The movement of document kind `kind` ("PI", in capitals as in the table);
// nullptr for a kind that makes none.
const StockMovement* movementOfKind(std::string_view kind);

// The movement of letter `letter` (in capitals); nullptr for none.
const StockMovement* movementOfLetter(char letter);

// The letter of a movement code as a row holds it (trans_no): its one
// character, in capitals; 0 for an empty code or one of several characters.
char movementLetter(std::string_view code);

// The pass of `ledger` that counts a movement of `letter` and direction
// `dbNo` ('+', '-', or 0 for none); Pass::None for a letter outside the table
// or a direction its passes do not take.
Pass passOf(Ledger ledger, char letter, char dbNo);

// A selection of the movements of one pass: those of either direction, or
// only those of `direction` ('+' or '-'). With `edition` (stock ledger), the
// "+" movements whose stockInEdition is `pass` instead.
struct PassMovements {
    Pass pass;
    char direction = 0;
    bool edition = false;
};

// The codes of the movements of `ledger` that `passes` count (of those, with
// `supplierLotsOnly`, the supplier lots alone), as a JSON array in the order of
// the table (see above).
std::string movementCodes(Ledger ledger, std::span<const PassMovements> passes,
                          bool supplierLotsOnly = false);
inline std::string movementCodes(Ledger ledger, std::initializer_list<PassMovements> passes,
                                 bool supplierLotsOnly = false) {
    return movementCodes(ledger, std::span<const PassMovements>(passes.begin(), passes.size()),
                         supplierLotsOnly);
}

}  // namespace host::services
