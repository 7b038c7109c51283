#pragma once
// Import of a data collector's file into the active sheet (toolbar button 9,
// "导入"). The file is plain text, UTF-8 or GBK, one counted item a line:
//
//   item code <TAB | , | ; | blanks> quantity
//
// An optional first line of headings (a line whose quantity field is there
// but holds no digit, such as "商品编码,数量") is skipped, and so are blank
// lines; a first line whose code names an item of the master is no heading
// but data like any other line. A line whose quantity is not a plain number
// (digits with an optional decimal point) stops the read: the message names
// the line and nothing is imported.
//
// The lines read go into the sheet's import buffer dw_4 (pub_d_pdtdata_import)
// and are handed to the sheet one by one: is_import_itemno and il_check_qty
// are set and the window's ue_update_detail is raised, each line as one step
// whose posted work runs before the next. Afterwards wf_import_detail_tot gets
// the block of line rows the import produced (the count sheet folds repeated
// items into its earlier lines there). Long files show the host progress
// indicator.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::app {

class pub_w_sheetno_input;

struct CollectorLine {
    std::string code;  // item code or bar code as the collector read it
    Decimal qty;
    long lineNumber = 0;  // 1-based line of the file
};

struct CollectorRead {
    std::vector<CollectorLine> lines;
    std::string error;  // empty when the file was read whole
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// The file dialog's title and filter of the import.
inline constexpr const char* kCollectorImportTitle = "导入数据采集器文件";
inline constexpr const char* kCollectorFileFilter =
    "文本文件 (*.txt;*.csv;*.dat),*.txt;*.csv;*.dat,所有文件 (*.*),*.*";
// From this many lines on the progress indicator is shown.
inline constexpr long kCollectorProgressFrom = 50;

// Whether a code names an item of the master; the database's failure when
// that could not be read.
using KnownItem = std::function<Result<bool>(const std::string& code)>;

// Parses the file's bytes: UTF-8 (a byte-order mark is dropped), or GBK when
// the bytes are not valid UTF-8. `isItem` tells a first line of headings from
// data (without it a first line whose quantity holds no digit is a heading);
// a failed read of the item master stops the read.
CollectorRead parseCollectorText(std::string_view bytes, const KnownItem& isItem = {});
// Reads and parses the file at `path`.
CollectorRead readCollectorFile(const std::string& path, const KnownItem& isItem = {});

// Imports the file at `path` into `w`: the number of lines handed over; 0
// when the file holds none (after a message), -1 when it could not be read
// or has a bad line (after a message naming it; the sheet is unchanged).
long importCollectorFile(pub_w_sheetno_input& w, const std::string& path);

// The sheet's import command: asks for the file (kCollectorImportTitle) and
// imports it. 0 when the operator cancelled; otherwise as importCollectorFile.
long wf_import_collector(pub_w_sheetno_input& w);

}  // namespace host::app
