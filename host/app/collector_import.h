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
// The lines read go into the sheet's import buffer (pub_d_pdtdata_import)
// and are handed to the sheet one by one, each line as one step whose posted
// work runs before the next. Afterwards the sheet gets the block of line rows
// the import produced (the count sheet folds repeated items into its earlier
// lines there). Long files show the host progress indicator.
//
// The import stands beside the sheet window: it knows the sheet only by
// CollectorSheet, which the window implements (host/app/sheet_window.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/ui_port.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::dataview {
class ResultGrid;
}

namespace host::app {

class Functions;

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

// The sheet an import hands its lines to.
class CollectorSheet {
  public:
    virtual ~CollectorSheet() = default;
    CollectorSheet() = default;
    CollectorSheet(const CollectorSheet&) = delete;
    CollectorSheet& operator=(const CollectorSheet&) = delete;

    // Whether `code` names an item of the master.
    virtual Result<bool> isItem(const std::string& code) = 0;
    // Tells the operator `text` in a message box of the sheet.
    virtual void tell(const std::string& text, ui::Icon icon) = 0;
    // The sheet's line grid; nullptr while it has none.
    virtual dataview::ResultGrid* lineGrid() = 0;
    // The sheet's import buffer, set up on first use (kImportBuffer); nullptr
    // when it cannot be.
    virtual dataview::ResultGrid* importBuffer() = 0;
    // The host's functions, for the progress indicator.
    virtual Functions& functions() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    // Hands one line to the sheet (its ue_update_detail with the line);
    // returns once the line's posted work has run.
    virtual void handLine(const std::string& code, const Decimal& qty) = 0;
    // Nothing is handed any more: the last line is cleared.
    virtual void handingDone() = 0;
    // Line rows `begin` .. `end` of the line grid are what the import
    // produced (wf_import_detail_tot).
    virtual void imported(long begin, long end) = 0;
};

// The view of the sheet's import buffer.
inline constexpr const char* kImportBuffer = "pub_d_pdtdata_import";

// Imports the file at `path` into `sheet`: the number of lines handed over;
// 0 when the file holds none (after a message), -1 when it could not be read
// or has a bad line (after a message naming it; the sheet is unchanged).
long importCollectorFile(CollectorSheet& sheet, const std::string& path);

}  // namespace host::app
