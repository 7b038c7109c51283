#pragma once
// Before a save writes a grid: every value it would write made what its
// column keeps (a number rounded to the column's places), and the first one
// its column cannot hold (a number past the column's digits, a text past
// its length) refused before the unit of work begins, the same on both
// engines, with the focus on that field of that line.

#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::ui {
class GridControl;
class Window;
}  // namespace host::ui

namespace host::app {

// Success when every value of `dw`'s grid fits its column; otherwise a
// refusal naming the line and the field's label ("第3行“备注”的内容有25个字，
// 最多只能保存20个字，请修改后再保存"), the focus put on it in `window`, or
// the failed read of the columns.
Status fitForSave(ui::Window& window, ui::GridControl& dw, db::Transaction& tx);

}  // namespace host::app
