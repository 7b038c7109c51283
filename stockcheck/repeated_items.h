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
// and the lookup answers "0".

#include <string>

#include "stockcheck/item_check.h"

namespace stockcheck {

class ic_w_check_form;

// How the lookup reached the item: its item code (entered or chosen as a
// shared bar code), the one item carrying a custom code or matching a name,
// or an item chosen from the custom-code or name list.
enum class RepeatPath { ItemCode, OneMatch, ChosenFromList };

// The repeat line of `itemNo` for line `currow`: the first line above it that
// holds the item, else the first below it; 0 when none. The current line is
// never compared; the code is quoted, whatever it holds.
long findRepeatLine(ic_w_check_form& w, long currow, const std::string& itemNo);

// Applies the policy to the repeat line `repeatRow` (asking for it first when
// the window has none yet). `entered` is the text the operator entered,
// quoted in the refusal; `checkFlag` the header's entry mode. Always None.
LookupAnswer applyRepeatRule(ic_w_check_form& w, long currow, long repeatRow,
                             const std::string& entered, RepeatPath path,
                             const std::string& checkFlag);

}  // namespace stockcheck
