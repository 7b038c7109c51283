#pragma once
// The rules of a document's source document (a purchase order for a purchase
// receipt, a wholesale sales sheet for a customer return, a purchase receipt
// for a return to supplier), held in the header's voucher_no. Linking one
// copies its partner and warehouse (and, for an order chosen from the list,
// its memo) into the header, settles the lines already there and appends the
// source's lines. Nothing is written to the database.
//
// Lines already there:
//   - purchase receipt: when some line names an item, saved or only typed,
//     the operator is asked whether to overwrite (Yes: the old lines go,
//     stored ones to the delete buffer, so the next save deletes them) or
//     append (No); a grid holding only empty entry rows is emptied;
//   - customer return, return to supplier: the old lines are dropped without
//     a question; the lines of a saved document go to the delete buffer.
//
// Where the link is stricter than a plain lookup:
//   - a typed number must name an approved source (the list offers only
//     approved ones); an unapproved one is refused with a message;
//   - the partner, warehouse and memo are read in one statement before
//     anything changes; when that finds no row (the source went away) the
//     link stops with the not-found message, when the read fails with the
//     database's reason, and the header and lines stay as they were.
//
// The rules read and write the grids and ask the operator through the line
// port (line_port.h) and what the link adds to it (SourceLinkPort), and read
// the database through the rules' services (rule_services.h), so that they
// are tested without a window.

#include <optional>
#include <string>

#include "documents/line_cells.h"
#include "documents/sheet_kinds.h"
#include "documents/source_lists.h"

namespace documents {

namespace link_text {
// "没有找到此采购单号[n]，请重新输入！" and the sales sheet / receipt variants;
// "" without a source document.
std::string notFound(SourceDocument source, const std::string& number);
// "读取采购单号[n]失败：", the front of a failed read's message.
std::string readFailed(SourceDocument source, const std::string& number);
// The typed number names a source that is not approved.
std::string notApproved(SourceDocument source, const std::string& number);
// The overwrite-or-append question, typed or chosen number.
std::string overwriteQuestion(bool typed);
}  // namespace link_text

// What the link asks of the window beside the line port.
class SourceLinkPort {
  public:
    virtual ~SourceLinkPort() = default;
    SourceLinkPort() = default;
    SourceLinkPort(const SourceLinkPort&) = delete;
    SourceLinkPort& operator=(const SourceLinkPort&) = delete;

    // Whether the document was opened as a stored one ("MOD").
    [[nodiscard]] virtual bool openedStored() const = 0;
    // The host's check of header code `value` in `column`, with its name
    // shown (wf_textset).
    virtual void showCodeName(const std::string& column, const std::string& value) = 0;
    // The host's look-back of the source lists, in days.
    [[nodiscard]] virtual int listDays() const = 0;
    // Offers `list` in the generic choice dialog: the number chosen, nullopt
    // when none was.
    virtual std::optional<std::string> chooseSource(const SourceList& list) = 0;
};

class SourceLink {
  public:
    SourceLink(LineCells& cells, SourceLinkPort& port) : cells_(cells), port_(port) {}

    // A number typed into voucher_no of header row `row`: the item-changed
    // answer (0 accepts the typed value, 2 rejects it). Kinds without source
    // documents accept any text.
    int typed(long row, const std::string& number);
    // The source button of header row `row`: offers the kind's list and
    // links the chosen document. true when a document was linked.
    bool chosen(long row);

    // The source's lines appended to the line grid, each item through the
    // item rules (item_admission.h).
    void copyOrderLines(const std::string& number);
    void copySheetLines(const std::string& number, const std::string& sheetType);

  private:
    // The source's header; nullopt when it cannot be linked, the reason said.
    std::optional<SourceHeader> read(SourceDocument source, const std::string& number);
    [[nodiscard]] bool stored(long headerRow) const;
    void dropLines(long headerRow);
    void settleExistingLines(long headerRow, bool typedNumber);
    void apply(long row, const SheetKind& kind, const std::string& number,
               const SourceHeader& source, bool chosenNumber);
    // The supplier whose orders the list offers: the header's, as stored;
    // nullopt when it could not be read (said).
    std::optional<std::string> listSupplier(const SheetKind& kind);

    LineCells& cells_;
    SourceLinkPort& port_;
};

}  // namespace documents
