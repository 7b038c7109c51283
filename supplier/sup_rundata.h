#pragma once
// What a run reads besides the collected rows, each source once, within the
// run's one moment of the database: the item master (main supplier and
// prices), every supplier's receipt and return lines and the gift receipts of
// the range, the warehouses' sales of each item, the previous period's
// closing stock of every supplier, and the period's price adjustments. The
// sharing of sales (sup_allot) is computed from these alone, so every run
// that reads a warehouse and item shares its sales the same way.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/datetime.h"
#include "host/value/flat_index.h"
#include "host/value/status.h"
#include "supplier/sup_codes.h"
#include "supplier/sup_options.h"
#include "supplier/sup_period.h"
#include "supplier/sup_result.h"
#include "supplier/sup_sources.h"

namespace supplier {

// A receipt or return line, or a gift receipt (of the item's main supplier,
// no document number): the lots of the movement table's supplier lots.
struct ReceiptLine {
    enum Kind : uint8_t { Receipt, Return, Gift };
    // The lot a supplier's lot movement makes: a return where it goes back to
    // the supplier, a gift where the supplier settlement counts it among the
    // other receipts, else a receipt.
    static Kind kindOf(const host::services::StockMovement& movement);
    Code sup = kNoCode;
    Kind kind = Receipt;
    Text voucher_no;
    host::DateTime oper_date;  // read under the layer principles only
    Num qty;
    Num price;
};

struct Sales {
    Num qty = zero();
    Num amt = zero();
};

// A supplier's closing stock of the previous period.
struct Closing {
    Code sup = kNoCode;
    Num qty;
    Num amt;
    Num avg_inprice;
    bool inMaster = false;  // the item is in the master (the carry-forward takes it)
};

struct ItemPrices {
    Num price;
    Num sale_price;
    Code sup = kNoCode;  // the item's main supplier
};

struct RunData {
    explicit RunData(const SupOptions& runOptions)
        : codes(std::make_shared<Codes>()), options(runOptions) {}

    std::shared_ptr<Codes> codes;
    SupOptions options;

    // By item code; an item missing from the master has no entry (or one
    // with `known` false).
    std::vector<ItemPrices> items;
    std::vector<bool> known;
    std::vector<Code> mainSupplier;  // by item code, kNoCode when none
    [[nodiscard]] const ItemPrices* item(Code code) const {
        return code < known.size() && known[code] ? &items[code] : nullptr;
    }

    // Receipt, return and gift lines of every supplier by warehouse and item;
    // zero-price receipts and returns left out under cbx_pi.
    host::FlatMap<std::vector<ReceiptLine>> receipts;
    // Net sales of each item in each warehouse: wholesale less customer
    // returns plus point of sale (zero-amount sales left out under cbx_pi).
    KeyIndex salesIndex;
    std::vector<Sales> salesRows;
    std::vector<Key> salesKeys;  // the key of each of salesRows
    // The sales of a warehouse and item (0 and 0 when none).
    [[nodiscard]] Sales salesOf(Key key) const {
        const uint32_t at = salesIndex.find(key);
        return at == KeyIndex::kNone ? Sales{} : salesRows[at];
    }
    // The previous period's closing stock of every supplier by warehouse and item.
    host::FlatMap<std::vector<Closing>> previous;
    // The period's last price adjustment by item (under cbx_adjust).
    host::FlatMap<Num> adjusted;
    // By supplier code: a supplier the settlement can run (in the supplier
    // master, flagged 'S'); a party that is not one has nowhere to keep the
    // sales it is given.
    std::vector<bool> settleable;
    [[nodiscard]] bool canSettle(Code sup) const {
        return sup < settleable.size() && settleable[sup];
    }

    // Reads the item master; a failure is the database's.
    [[nodiscard]] host::Status loadItems(host::db::Transaction& tx, const SourceStatements& sql);
    // Loads the rest for the results' items (and the suppliers a run can
    // settle); the receipts, gifts and sales only of the items the collection
    // did not feed. A failure is the first read that failed, in the
    // database's words.
    [[nodiscard]] host::Status load(host::db::Transaction& tx, const SourceStatements& sql,
                                    const settle::Period& period,
                                    const std::map<std::string, SupResult>& results);

  private:
    [[nodiscard]] host::Status loadUnseen(host::db::Transaction& tx, const SourceStatements& sql,
                                          const settle::Period& period,
                                          const std::string& itemList);
    [[nodiscard]] host::Status loadPrevious(host::db::Transaction& tx, const SourceStatements& sql,
                                            const settle::Period& period,
                                            const std::string* itemList);
    [[nodiscard]] host::Status loadSuppliers(host::db::Transaction& tx,
                                             const SourceStatements& sql);
    [[nodiscard]] host::Status loadAdjusted(host::db::Transaction& tx, const SourceStatements& sql,
                                            const settle::Period& period,
                                            const std::string* itemList);

  public:
    // Feeding from the collection's own reads.
    void addReceipt(Key key, ReceiptLine line, const Num& amount, std::string_view date);
    void addSale(Key key, const Num& qty, const Num& amt, bool zeroAmountRule);
    // Whose receipts and sales the collection fed: every item's (a run of
    // several suppliers reads every row), or those of the items whose main
    // supplier is `fedSupplier` (a one-supplier run reads all movements of
    // its items). load() reads the rest.
    bool fedAll = false;
    Code fedSupplier = kNoCode;
    [[nodiscard]] bool feeds(Code mainSup) const {
        return fedAll || (mainSup != kNoCode && mainSup == fedSupplier);
    }

    // The previous closing of one supplier, or null.
    [[nodiscard]] const Closing* closing(Key key, Code sup) const;
};

}  // namespace supplier
