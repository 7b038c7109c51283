#pragma once
// The count line's item lookup wf_item_check (a window function of
// ic_w_check_form): what an operator typed or scanned into item_no,
// item_subno or item_name becomes one item of the master, with its book stock
// in the count's warehouse and its purchase price.
//
//   item_no     shared bar code (bar_flag "2": choice "选择一码多品"), the
//               item code itself, a second bar code (bar_flag "1", followed
//               to its item), else the offer to create the item
//               (bi_w_item_input_form);
//   item_subno  the custom code: one item at once, several in the choice
//               "相同简码的商品信息", none: the offer to create it;
//   item_name   name or mnemonic containing the text: one item at once,
//               several in "有相似名称或助记码的商品信息", none: "0".
//
// An item that already stands on another line of the sheet goes through the
// repeated-item rule (repeated_items.h) and gives "0".
//
// Results: "1" found (every field of CheckItem filled, none null), "0" the
// line gets no item (nothing found, a choice or creation declined, a repeat
// handled, a failed read of the item or of its book stock after its message),
// "2" nothing to do (empty text or another column).
//
// The purchase price handed back is the warehouse's cost price when it is not
// 0, else the master's price. The item code and custom code walk the road
// every kind of line shares (host/services/item_code_lookup.h); this class
// adds the count's rules: its pick lists' titles and stock, its texts, the
// repeated-item rule, the book stock and cost price of the item taken, the
// name road. It knows no window: what it needs of one (the header, the
// pick-list dialog, the offer to create an item, the repeated-item rule over
// the lines) it asks through CountLinePort, and a read that failed it answers
// as a failure, which the window tells.

#include <string>
#include <vector>

#include "host/services/item_code_lookup.h"
#include "host/value/status.h"
#include "stockcheck/check_item.h"

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}

namespace stockcheck {

// What the lookup reads of the sheet's header as it starts.
struct LookupStart {
    std::string checkFlag;   // "1" re-check
    std::string branch;      // the count's warehouse: book stock and cost price
    std::string listBranch;  // the warehouse whose stock a pick list shows
};

// What the lookup asks of the window it runs for: the port every item lookup
// asks through (messages, the pick-list dialog, the new-item entry), and the
// count's header and repeated-item rule.
class CountLinePort : public host::services::ItemLookupPort {
  public:
    // The header as it stands once what is typed there is taken in; the
    // window keeps the warehouse as the count's.
    virtual LookupStart lookupStart() = 0;
    // The line other than `row` that holds item `itemNo`; 0 when none does.
    virtual long repeatLine(long row, const std::string& itemNo) = 0;
    // The repeated-item rule for line `row`, whose item stands on line
    // `repeatLine` (repeated_items.h); `entered` is what the operator typed.
    virtual void applyRepeat(long row, long repeatLine, const std::string& entered, RepeatPath path,
                             const std::string& checkFlag) = 0;
};

class CountItemLookup : private host::services::ItemLineRules {
  public:
    CountItemLookup(host::db::Transaction& tx, CountLinePort& port) : tx_(tx), port_(port) {}

    // What was typed into `column` of line `row` as an item, which then fills
    // `item`. A failure is what the window tells before the line gets no
    // item: a read that failed ("读取商品[..]的资料失败，本行未录入！" with the
    // database's text), or a refusal (second bar codes that lead back to a
    // code already followed).
    host::Result<LookupAnswer> lookup(long row, const std::string& column, const std::string& data,
                                      CheckItem& item);

  private:
    // The name road: one item at once, several in a pick list, none: no item.
    host::Result<LookupAnswer> byName(const std::string& data);

    // The count's rules of the shared walk.
    host::services::ItemChoice customCodeChoice(const std::string& subno) override;
    // The repeated-item rule, which always leaves the line without an item.
    bool refuses(const std::string& itemNo, const std::string& typed,
                 host::services::ItemRoad road) override;
    // The master row, the book stock in the count's warehouse (a failed read
    // is a failure, so that no count is entered against a book stock that
    // was never read) and the warehouse's cost price, which replaces
    // base_price when it is not 0.
    host::Result<bool> take(const std::string& itemNo) override;
    host::Status readFailed(const std::string& code, const host::Status& why) override;
    std::optional<host::Status> barcodeCycle(const std::string& first) override;
    // The header is read again as the walk begins again.
    void again() override;

    host::db::Transaction& tx_;
    CountLinePort& port_;
    long row_ = 0;
    LookupStart start_;
    CheckItem* item_ = nullptr;
};

// Writes the found item into count line `row` of `lines`: its identity and
// descriptive columns by the item -> line column map
// (host/services/item_line_columns.h), its book stock (stock_qty), purchase price
// (out_price1, in_price) and retail price (out_price2, sale_price).
void fillCountLine(host::dataview::ResultGrid& lines, long row, const CheckItem& item);

}  // namespace stockcheck
