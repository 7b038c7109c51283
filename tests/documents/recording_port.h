#pragma once
// A line port over bare grids, for the rules of a document without a window:
// it records what the operator was told and asked and what the host was
// asked, and answers every question with one button.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/line_port.h"
#include "documents/rule_services.h"
#include "documents/sheet_kinds.h"
#include "host/dataview/result_grid.h"
#include "host/services/item_code_lookup.h"
#include "host/ui/context.h"

namespace documents::testing {

using host::services::ItemInfo;

// What the rules were told and asked, in order, joined by " | ".
class Log {
  public:
    void add(const std::string& entry) { text_ += (text_.empty() ? "" : " | ") + entry; }
    [[nodiscard]] const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The operator's side of the item lookup: a code no item has is told.
class LookupOperator : public host::services::ItemLookupPort {
  public:
    explicit LookupOperator(Log& log) : log_(log) {}
    void tell(const std::string& text, host::services::Tone /*tone*/) override {
        log_.add("tell " + text);
    }
    std::string choose(const host::services::ItemChoice& choice) override {
        log_.add("choose " + choice.title);
        return "";
    }
    bool offerNewItem(const std::string& question, const std::string& /*code*/) override {
        log_.add("offer " + question);
        return false;
    }

  private:
    Log& log_;
};

class RecordingPort : public LinePort {
  public:
    RecordingPort(const host::ui::Context& context, std::string kind, host::Date today)
        : services(context), kind_(std::move(kind)), today_(today), lookup_(log) {}

    std::unique_ptr<host::dataview::ResultGrid> lines;
    std::unique_ptr<host::dataview::ResultGrid> header;
    RuleServices services;  // what the rules read of the database
    LineSettings hostSettings;
    bool supplierOnly = false;
    int answer = 1;  // the button every question is answered with
    Log log;
    std::vector<std::function<void()>> posted;

    host::dataview::ResultGrid* lineGrid() override { return lines.get(); }
    host::dataview::ResultGrid* headerGrid() override { return header.get(); }
    [[nodiscard]] long headerRow() const override { return 1; }
    [[nodiscard]] std::string kindCode() const override { return kind_; }
    [[nodiscard]] bool supplierItemsOnly() const override { return supplierOnly; }
    [[nodiscard]] std::string setting(std::string_view /*key*/) const override { return ""; }
    [[nodiscard]] LineSettings settings() const override { return hostSettings; }
    [[nodiscard]] host::Date today() const override { return today_; }
    int messageBox(const std::string& text, host::ui::Icon /*icon*/, host::ui::Buttons buttons,
                   int /*defaultButton*/) override {
        log.add((buttons == host::ui::Buttons::OK ? "tell " : "ask ") + text);
        return answer;
    }
    void appMessage(const std::string& text) override { log.add("tell " + text); }
    host::services::ItemLookupPort& itemDialogs() override { return lookup_; }
    void keepItem(const ItemInfo& item) override { kept = item.item_no; }
    void keepItemCode(const std::string& itemNo) override { kept = itemNo; }
    bool acceptLineText() override { return true; }
    void showLine(long row) override { log.add("show " + std::to_string(row)); }
    void setLineQuantity(long row, const host::Decimal& qty) override {
        lines->setItem(row, "in_qty", Value(qty));
    }
    [[nodiscard]] std::string writtenKindCode() const override { return kind_; }
    int checkStock(const std::string& branch, const std::string& item,
                   const host::Decimal& qty) override {
        log.add("stock " + branch + " " + item + " " + qty.normalized().toString());
        return 1;
    }
    void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
    void refreshDocumentAmount() override { ++amountRefreshed; }

    std::string kept;
    int amountRefreshed = 0;

  private:
    std::string kind_;
    host::Date today_;
    LookupOperator lookup_;
};

// A port over a bare document of `kind`: the kind's header and line views
// (nullptr when one is unknown), one header row with warehouse 000001, no
// lines.
inline std::unique_ptr<RecordingPort> bareDocument(const host::ui::Context& context,
                                                   const std::string& kind, host::Date today) {
    auto p = std::make_unique<RecordingPort>(context, kind, today);
    const SheetKind& sheetKind = kindOrNone(findSheetKind(kind));
    p->lines = context.makeGrid(
        std::string(sheetKind.lineView.empty() ? kDefaultLineView : sheetKind.lineView));
    p->header = context.makeGrid(std::string(sheetKind.headerView));
    if (p->header) {
        p->header->insertRow(0);
        p->header->setItem(1, "branch_no", host::Value("000001"));
    }
    return p;
}

}  // namespace documents::testing
