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
// 0, else the master's price. What it reads is count_item_reads.h's and the
// host's shared readers'; the lookup itself knows no window: what it needs of
// one (the header, the pick-list dialog, the offer to create an item, the
// repeated-item rule over the lines) it asks through CountLinePort, and a
// read that failed it answers as a failure, which the window tells.

#include <string>
#include <vector>

#include "host/services/choice_rows.h"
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

// What the lookup asks of the window it runs for.
class CountLinePort {
  public:
    virtual ~CountLinePort() = default;
    CountLinePort() = default;
    CountLinePort(const CountLinePort&) = delete;
    CountLinePort& operator=(const CountLinePort&) = delete;

    // The header as it stands once what is typed there is taken in; the
    // window keeps the warehouse as the count's.
    virtual LookupStart lookupStart() = 0;
    // The pick-list dialog: the items statement `list` selects
    // (count_item_reads.h), under `title` and the column heading `heading`;
    // the item code chosen, "" when none was or the list could not be read
    // (the host said why).
    virtual std::string chooseItem(const char* title, const host::services::ChoiceQuery& list,
                                   const char* heading) = 0;
    // Asks `question`; on yes opens the new-item entry for `code` and waits:
    // true when an item was saved.
    virtual bool offerNewItem(const std::string& question, const std::string& code) = 0;
    // The line other than `row` that holds item `itemNo`; 0 when none does.
    virtual long repeatLine(long row, const std::string& itemNo) = 0;
    // The repeated-item rule for line `row`, whose item stands on line
    // `repeatLine` (repeated_items.h); `entered` is what the operator typed.
    virtual void applyRepeat(long row, long repeatLine, const std::string& entered, RepeatPath path,
                             const std::string& checkFlag) = 0;
};

class CountItemLookup {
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
    // The whole lookup, common start included (a nested lookup runs it
    // again); `followed` holds the codes already followed as second bar
    // codes, so that a cycle of them ends.
    host::Result<LookupAnswer> run(long row, const std::string& column, const std::string& data,
                                   CheckItem& item, std::vector<std::string>& followed);
    host::Result<LookupAnswer> byItemCode(long row, const std::string& data, CheckItem& item,
                                          const LookupStart& start,
                                          std::vector<std::string>& followed);
    host::Result<LookupAnswer> bySubnoOrName(long row, const std::string& column,
                                             const std::string& data, CheckItem& item,
                                             const LookupStart& start);
    // The book stock of `itemNo` in `branch` into item.stock_qty: a failed
    // read is a failure, so that no count is entered against a book stock
    // that was never read.
    host::Status takeBookStock(CheckItem& item, const std::string& itemNo,
                               const std::string& branch);
    // The common end of a found item: the warehouse's cost price replaces
    // base_price when it is not 0; a failure when it could not be read.
    host::Result<LookupAnswer> finishFoundItem(CheckItem& item, const std::string& branch);
    // The repeated-item rule, which always leaves the line without an item.
    LookupAnswer repeated(long row, long repeatLine, const std::string& entered, RepeatPath path,
                          const LookupStart& start);

    host::db::Transaction& tx_;
    CountLinePort& port_;
};

// Writes the found item into count line `row` of `lines`: its identity and
// descriptive columns by the item -> line column map
// (host/services/item_line_columns.h), its book stock (stock_qty), purchase price
// (out_price1, in_price) and retail price (out_price2, sale_price).
void fillCountLine(host::dataview::ResultGrid& lines, long row, const CheckItem& item);

}  // namespace stockcheck
