/*
 * Gives the document rules their database access without handing them the transaction. Each method
 * asks the window context for its transaction at the moment of the call. It then builds a
 * short-lived service or calls a free function on that transaction, and passes back that service's
 * answer. No service or transaction is kept between calls, so a transaction the context swaps in
 * is seen by the next read.
 */
#include "documents/rule_services.h"

#include "host/services/branch_stock.h"
#include "host/services/partners.h"
#include "host/ui/context.h"

namespace documents {

// A fresh ItemPrices is built on each call, over the transaction the context returns now.
host::services::ItemPrices RuleServices::prices() const {
    return host::services::ItemPrices(context_.sqlca());
}

host::services::ItemCodes RuleServices::codes() const {
    return host::services::ItemCodes(context_.sqlca());
}

// The lookup may ask the operator through `dialogs`; the found item is written into `item`, and
// the answer says how the lookup ended.
host::services::LineItemAnswer RuleServices::findItem(host::services::ItemLookupPort& dialogs,
                                                      const std::string& branch,
                                                      const std::string& column,
                                                      const std::string& typed,
                                                      host::services::ItemInfo& item) const {
    return host::services::DocumentLineLookup(context_.sqlca(), dialogs, branch)
        .cell(column, typed, item);
}

// The stock read's failure is passed back as a Result, not reported here.
host::Result<host::Decimal> RuleServices::itemStock(std::string_view warehouse,
                                                    std::string_view item) const {
    return host::services::BranchStock(context_.sqlca()).quantity(warehouse, item);
}

host::Result<std::optional<SourceHeader>> RuleServices::sourceHeader(
    SourceDocument source, const std::string& number) const {
    return readSourceHeader(context_.sqlca(), source, number);
}

host::Result<std::optional<std::string>> RuleServices::storedPartner(
    const std::string& code) const {
    return host::services::Partners(context_.sqlca()).storedCode(code);
}

// Appends order lines through copyPurchaseOrderLines, keeping only the items `admit` lets through.
void RuleServices::copyOrderLines(host::dataview::ResultGrid& lines, std::string_view sheetCode,
                                  const std::string& number, const ItemFilter& admit) const {
    copyPurchaseOrderLines(lines, context_.sqlca(), sheetCode, number, admit);
}

void RuleServices::copySheetLines(host::dataview::ResultGrid& lines, const std::string& number,
                                  std::string_view sheetType, const ItemFilter& admit) const {
    copySourceSheetLines(lines, context_.sqlca(), number, sheetType, admit);
}

}  // namespace documents
