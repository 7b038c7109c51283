/*
 * Wraps the form in a SourceLinkPort so that SourceLink's rules run over the form's line cells and
 * header. Each entry point builds a fresh port and link for one call, so nothing carries over
 * between calls. linkTypedSource and linkChosenSource return the link's own answers. wf_po_sheet
 * and wf_so_sheet return 1 whatever the copy did.
 */
#include "documents/form_source_link.h"

#include <optional>

#include "documents/ic_w_sheet_parent_form.h"
#include "documents/source_link.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

// What the link asks of the form beside the line port.
class FormSourcePort : public SourceLinkPort {
  public:
    explicit FormSourcePort(ic_w_sheet_parent_form& form) : form_(form) {}

    [[nodiscard]] bool openedStored() const override {
        // Case-insensitive, so "mod" also counts. readOpenParameter sets "MOD" whenever the open
        // parameter carried a sheet number.
        return host::asciiUpper(form_.is_optype) == "MOD";
    }
    void showCodeName(const std::string& column, const std::string& value) override {
        form_.wf_textset(column, value);
    }
    [[nodiscard]] int listDays() const override { return form_.gvar().query_day; }
    std::optional<std::string> chooseSource(const SourceList& list) override {
        // The dialog returns nothing itself; its choice comes back through the host's message
        // string, read on the next line.
        form_.gfunc().pub_f_choose_code("通用选择", "grid", list.query, "sheet_no", "sheet_no", "N",
                                        list.filter, list.modify);
        const std::string answer = form_.host().message.stringParm;
        // An empty answer means the operator chose nothing. Otherwise the first "^"-separated
        // field is taken, so "A1^B2" yields "A1".
        if (answer.empty()) return std::nullopt;
        return form_.gfunc().pub_f_xsubs(answer, "^", 1);
    }

  private:
    ic_w_sheet_parent_form& form_;
};

}  // namespace

int linkTypedSource(ic_w_sheet_parent_form& form, long row, const std::string& number) {
    FormSourcePort port(form);
    return SourceLink(form.lineEntry().cells(), port).typed(row, number);
}

bool linkChosenSource(ic_w_sheet_parent_form& form, long row) {
    FormSourcePort port(form);
    return SourceLink(form.lineEntry().cells(), port).chosen(row);
}

int wf_po_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet) {
    FormSourcePort port(form);
    // What the copy reports is not used; the form's window function answers 1 even when no line
    // was copied.
    SourceLink(form.lineEntry().cells(), port).copyOrderLines(as_sheet);
    return 1;
}

int wf_so_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet,
                const std::string& as_sheettype) {
    FormSourcePort port(form);
    SourceLink(form.lineEntry().cells(), port).copySheetLines(as_sheet, as_sheettype);
    return 1;
}

}  // namespace documents
