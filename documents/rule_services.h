#pragma once
// What the rules of a document (its line rules and its source link) read the
// database through, handed to them by the form: the rules get the services
// they ask, never the transaction itself. Each read goes through the
// transaction of the window's context as it stands at the read.

#include <optional>
#include <string>
#include <string_view>

#include "documents/copy_lines.h"
#include "documents/sheet_kinds.h"
#include "documents/source_header.h"
#include "host/services/document_line_lookup.h"
#include "host/services/item_codes.h"
#include "host/services/item_info.h"
#include "host/services/item_prices.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::ui {
class Context;
}
namespace host::dataview {
class ResultGrid;
}

namespace documents {

class RuleServices {
  public:
    explicit RuleServices(const host::ui::Context& context) : context_(context) {}

    // The item's prices and codes.
    [[nodiscard]] host::services::ItemPrices prices() const;
    [[nodiscard]] host::services::ItemCodes codes() const;
    // The item of the code `typed` into line column `column`
    // (host::services::DocumentLineLookup::cell), carrying the cost price of
    // `branch`; the operator is asked and told through `dialogs`.
    host::services::LineItemAnswer findItem(host::services::ItemLookupPort& dialogs,
                                            const std::string& branch, const std::string& column,
                                            const std::string& typed,
                                            host::services::ItemInfo& item) const;
    // The stock of `item` in `warehouse`.
    [[nodiscard]] host::Result<host::Decimal> itemStock(std::string_view warehouse,
                                                        std::string_view item) const;

    // The header of source `number` (readSourceHeader).
    [[nodiscard]] host::Result<std::optional<SourceHeader>> sourceHeader(
        SourceDocument source, const std::string& number) const;
    // The partner code as stored (host::services::Partners::storedCode).
    [[nodiscard]] host::Result<std::optional<std::string>> storedPartner(
        const std::string& code) const;
    // The source's lines appended to `lines` (copy_lines.h).
    void copyOrderLines(host::dataview::ResultGrid& lines, std::string_view sheetCode,
                        const std::string& number, const ItemFilter& admit) const;
    void copySheetLines(host::dataview::ResultGrid& lines, const std::string& number,
                        std::string_view sheetType, const ItemFilter& admit) const;

  private:
    const host::ui::Context& context_;
};

}  // namespace documents
