#pragma once
// Repeated items on a count sheet: an item that the lookup resolved and that
// already stands on another line (the repeat line) is either added to that
// line or refused. The operator chooses once per window (is_sumqty "ADD" or
// "GOTO"); the choice holds for every later repeat while the window is open.
//
//   "ADD":  the quantity (the collector's il_check_qty for an imported code,
//           else the one typed in ic_w_check_inputqty; nothing when that is
//           not above 0) goes to real_qty of the repeat line, or on a
//           re-check sheet (check_flag "1") to its memo as "##0.00"; the
//           current line's item code is emptied;
//   "GOTO": "编码为 "..." 的商品已存在,不用再输入!\n与第 N 行重复".
// Either way the window's uo_posttab is posted (the cursor goes back to the
// current line's emptied item code once the triggering event has finished)
// and the line gets no item.

#include <string>

#include "host/value/decimal.h"
#include "stockcheck/check_item.h"

namespace host::dataview {
class ResultGrid;
}
namespace host::ui {
class Window;
}

namespace stockcheck {

// What the window holds of the rule: the operator's choice, and whether a
// collector import runs, with its quantity.
struct RepeatPolicy {
    std::string& choice;        // is_sumqty: "ADD", "GOTO", else not asked yet
    bool importing = false;     // ib_pdj_import
    host::Decimal importedQty;  // il_check_qty
};

// One repeat: line `currow` took the item that line `repeatRow` holds;
// `entered` is the text the operator entered, quoted in the refusal;
// `checkFlag` the header's entry mode.
struct RepeatCase {
    long currow = 0;
    long repeatRow = 0;
    std::string entered;
    RepeatPath path = RepeatPath::ItemCode;
    std::string checkFlag;
};

// The repeat line of `itemNo` for line `currow` of `lines`: the first line
// above it that holds the item, else the first below it; 0 when none. The
// current line is never compared; the code is quoted, whatever it holds.
long findRepeatLine(host::dataview::ResultGrid& lines, long currow, const std::string& itemNo);

// Applies the policy to the repeat line of `repeat` on `lines`, asking for it
// first (in window `w`) when the window has none yet.
void applyRepeatRule(host::ui::Window& w, host::dataview::ResultGrid& lines, RepeatPolicy policy,
                     const RepeatCase& repeat);

}  // namespace stockcheck
