#pragma once
// The item lookup of every kind of line, window-free: what an operator typed
// or scanned into a line's item code or custom code becomes one item.
//
//   item code    a bar code several items share (flagged "2"): the operator
//                picks one (sharedBarcodeChoice); the item code itself; a second bar code (flagged
//                "1"): the walk again with its item's code; else the offer to
//                create the item, and the walk again once one was saved;
//   custom code  one item at once, several offered in a pick list, none: the
//                offer to create it, and the walk again once one was saved.
//
// What the operator is asked or told goes through a small port (messages,
// the choice dialog, the new-item entry); what differs between the kinds of
// line (whether bar codes are looked at, the pick lists' titles, the texts,
// the repeated-item rule, what is read of the item found) is the kind's
// ItemLineRules. A read that failed is a failure in the kind's words, never
// taken for "no such item" (which would offer to create it).

#include <optional>
#include <string>
#include <vector>

#include "host/services/item_choice_lists.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// How a message to the operator is shown.
enum class Tone { Information, Exclamation, StopSign };

// What a lookup asks of the window it runs for.
class ItemLookupPort {
  public:
    virtual ~ItemLookupPort() = default;
    ItemLookupPort() = default;
    ItemLookupPort(const ItemLookupPort&) = delete;
    ItemLookupPort& operator=(const ItemLookupPort&) = delete;

    // A message with its OK button.
    virtual void tell(const std::string& text, Tone tone) = 0;
    // The choice dialog over `choice`: the item code chosen; "" when none was
    // or the list could not be read (the host said why).
    virtual std::string choose(const ItemChoice& choice) = 0;
    // Asks `question`; on yes opens the new-item entry for `code` and waits:
    // true when an item was saved.
    virtual bool offerNewItem(const std::string& question, const std::string& code) = 0;
};

// The road by which an item code was reached.
enum class ItemRoad {
    ItemCode,          // typed as an item code (a bar code followed included)
    CustomCodeOne,     // the one item of a custom code
    CustomCodeChosen,  // chosen among the items of a custom code
};

// How a walk ended when nothing failed.
enum class WalkEnd {
    Found,   // the kind took the item
    NoItem,  // the line gets no item (declined, refused, told)
};

// What a kind of line adds to the walk.
class ItemLineRules {
  public:
    virtual ~ItemLineRules() = default;
    ItemLineRules() = default;
    ItemLineRules(const ItemLineRules&) = delete;
    ItemLineRules& operator=(const ItemLineRules&) = delete;

    // Whether a typed item code is looked for among the bar codes.
    [[nodiscard]] virtual bool barcodeRoads() const { return true; }
    // The pick list of the items carrying custom code `subno`.
    virtual ItemChoice customCodeChoice(const std::string& subno) = 0;
    // The question offering to create the item of unknown `code`, typed as
    // a custom code or as an item code: "不存在商品[自定义码为:<code>], 是否增加?"
    // or "不存在商品[编码为:<code>], 是否增加?".
    virtual std::string newItemQuestion(bool customCode, const std::string& code);
    // Whether the line refuses item `itemNo` reached by `road` from `typed`
    // (the repeated-item rule of the kind, its message said).
    virtual bool refuses(const std::string& itemNo, const std::string& typed, ItemRoad road) = 0;
    // Reads item `itemNo` for the line; false when there is no such item.
    virtual Result<bool> take(const std::string& itemNo) = 0;
    // A read about `code` that failed (`why`), in the kind's words.
    virtual Status readFailed(const std::string& code, const Status& why) = 0;
    // Second bar codes leading back to a code already followed from `first`:
    // the refusal, or nullopt (the default) to offer the item as unknown.
    virtual std::optional<Status> barcodeCycle(const std::string& /*first*/) {
        return std::nullopt;
    }
    // The walk begins again (a second bar code followed, an item created).
    virtual void again() {}
};

class ItemCodeLookup {
  public:
    ItemCodeLookup(db::Transaction& tx, ItemLookupPort& port, ItemLineRules& rules)
        : tx_(tx), port_(port), rules_(rules) {}

    // `typed` as an item code; `typed` is not empty.
    Result<WalkEnd> byItemCode(const std::string& typed);
    // `typed` as a custom code; `typed` is not empty.
    Result<WalkEnd> byCustomCode(const std::string& typed);

  private:
    // One pass of the item-code walk over `code`: the end, or nullopt to walk
    // again with `code` as it now stands.
    std::optional<Result<WalkEnd>> itemCodePass(std::string& code,
                                                std::vector<std::string>& followed);
    // The item code of custom code `subno`: "" when the operator chose none,
    // nullopt when no item carries it.
    Result<std::optional<std::string>> ofCustomCode(const std::string& subno, ItemRoad& road);

    db::Transaction& tx_;
    ItemLookupPort& port_;
    ItemLineRules& rules_;
};

}  // namespace host::services
