#pragma once
// What another workstation changed in a document since a window read it, as
// the operator reads it: the lines it changed, took out or added, and the
// header fields an operator types. A save refused because the document was
// changed elsewhere names these, not the first difference the grids met
// (which, on a stock document, is the header's save date: every save stamps
// it).

#include <string>
#include <vector>

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}

namespace host::app {

// The stored document against header row `headerRow` of `header` and the
// rows of `lines` as they were read (original values; the rows the operator
// added left out). `stamps`: header columns the window's save writes itself
// (dates, operator), not named. Returns "单号 X 已被其他工作站删除。" when the
// header is gone, "单号 X 已被其他工作站修改：第1行（商品编码 I001）“数量”由10改为11
// ；……。" when something named changed, "" when nothing that matters differs
// (or a read failed).
std::string documentChangesSinceRead(db::Transaction& tx, const dataview::ResultGrid& header,
                                     long headerRow, const dataview::ResultGrid& lines,
                                     const std::vector<std::string>& stamps);

}  // namespace host::app
