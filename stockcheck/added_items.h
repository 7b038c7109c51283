#pragma once
// A count sheet holds each item on one line. The window refuses or adds up an
// item typed a second time, but only among the lines it shows: another
// workstation may have added the same item to the stored sheet since this one
// read it, and a line hidden by the re-check filter is not searched. A save
// that would leave an item it adds on two lines of the sheet is refused as a
// whole, inside its unit of work, before anything is written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// A line of the sheet as the save leaves it.
struct SavedLine {
    std::string place;              // where the operator finds it ("第3行")
    std::optional<int64_t> flowId;  // a stored line; none: a new one
    std::string itemNo;             // the item the save writes
    bool addsItem = false;          // a new line, or a stored line given another item
};

// Why the save is refused.
struct AddedItemRefusal {
    enum class Kind {
        TwiceInSave,    // two lines of the save hold the item
        AddedElsewhere  // the stored sheet holds it on a line this save knows not as such
    };
    Kind kind;
    std::string itemNo;
    std::string place;       // the line that adds the item
    std::string otherPlace;  // TwiceInSave: the other line of the save
};

class AddedItems {
  public:
    explicit AddedItems(host::db::Transaction& tx) : tx_(tx) {}

    // `lines`: every line the save leaves on sheet `sheetNo` (hidden ones
    // included); `deleted`: the stored lines it deletes. None when no item
    // the save adds stands on another line afterwards; the database's
    // failure when the stored sheet could not be read.
    host::Result<std::optional<AddedItemRefusal>> check(std::string_view sheetNo,
                                                        const std::vector<SavedLine>& lines,
                                                        const std::vector<int64_t>& deleted);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
