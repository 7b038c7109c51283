// The count line's item lookup: the common start, the item-code path (shared
// bar code, item code, second bar code, new item), the custom-code and name
// paths (one match taken at once, several offered in a pick list with their
// stock in the count's warehouse, none offered for creation by custom code),
// and the common end.

#include "stockcheck/item_check.h"

#include <algorithm>

#include "host/dataview/result_grid.h"
#include "host/services/branch_stock.h"
#include "host/services/item_line_columns.h"
#include "stockcheck/count_item_reads.h"
#include "stockcheck/line_texts.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {

using host::Decimal;
using host::Result;
using host::Status;
using host::Value;

namespace {

// A read of the item master or of stock that failed: the count is put on no
// item.
Status readFailed(const std::string& code, const Status& why) {
    std::string text = line_text::itemReadFailed(code, why.message());
    if (why.isBusy()) return Status::busy(std::move(text), why.dbCode());
    return Status::failure(std::move(text), why.dbCode());
}

}  // namespace

Result<LookupAnswer> CountItemLookup::lookup(long row, const std::string& column,
                                             const std::string& data, CheckItem& item) {
    std::vector<std::string> followed;
    return run(row, column, data, item, followed);
}

Result<LookupAnswer> CountItemLookup::run(long row, const std::string& column,
                                          const std::string& data, CheckItem& item,
                                          std::vector<std::string>& followed) {
    const LookupStart start = port_.lookupStart();
    if (data.empty()) return LookupAnswer::NothingToDo;
    if (column == "item_no") return byItemCode(row, data, item, start, followed);
    if (column == "item_subno" || column == "item_name") {
        return bySubnoOrName(row, column, data, item, start);
    }
    return LookupAnswer::NothingToDo;
}

Result<LookupAnswer> CountItemLookup::byItemCode(long row, const std::string& data, CheckItem& item,
                                                 const LookupStart& start,
                                                 std::vector<std::string>& followed) {
    CountItemReads reads(tx_);
    std::string code = data;

    // One bar code for several items: the operator picks the item.
    const Result<bool> shared = reads.isSharedBarcode(code);
    if (!shared) return readFailed(code, shared.status());
    if (*shared) {
        const std::string chosen = port_.chooseItem(line_text::kSharedBarcodeTitle,
                                                    CountItemReads::sharedBarcodeList(code),
                                                    line_text::kSharedBarcodeHeading);
        if (chosen.empty()) return LookupAnswer::None;
        code = chosen;
    }

    if (const long repeat = port_.repeatLine(row, code)) {
        return repeated(row, repeat, data, RepeatPath::ItemCode, start);
    }

    const Result<std::optional<CheckItem>> read = reads.master(code);
    if (!read) return readFailed(code, read.status());
    if (*read) {
        item = **read;
        if (Status stocked = takeBookStock(item, code, start.branch); !stocked) return stocked;
        return finishFoundItem(item, start.branch);
    }

    // A second bar code of one item: the lookup again with that item's code.
    const Result<std::optional<std::string>> owner = reads.secondBarcodeOwner(code);
    if (!owner) return readFailed(code, owner.status());
    if (*owner) {
        followed.push_back(code);
        if (std::find(followed.begin(), followed.end(), **owner) != followed.end()) {
            return Status::refusal(line_text::barcodeCycle(followed.front()));
        }
        return run(row, "item_no", **owner, item, followed);
    }

    if (!port_.offerNewItem(line_text::newItemByCode(code), code)) return LookupAnswer::None;
    return run(row, "item_no", code, item, followed);
}

Result<LookupAnswer> CountItemLookup::bySubnoOrName(long row, const std::string& column,
                                                    const std::string& data, CheckItem& item,
                                                    const LookupStart& start) {
    const bool byName = column == "item_name";
    CountItemReads reads(tx_);

    const Result<ItemMatches> matches = reads.matching(byName, data);
    if (!matches) return readFailed(data, matches.status());

    if (matches->count <= 0) {
        if (byName) return LookupAnswer::None;
        if (!port_.offerNewItem(line_text::newItemBySubno(data), data)) return LookupAnswer::None;
        std::vector<std::string> followed;
        return run(row, "item_subno", data, item, followed);
    }

    if (matches->count == 1) {
        item = matches->only;
        if (Status stocked = takeBookStock(item, item.item_no, start.branch); !stocked)
            return stocked;
        if (const long repeat = port_.repeatLine(row, item.item_no)) {
            return repeated(row, repeat, data, RepeatPath::OneMatch, start);
        }
        return finishFoundItem(item, start.branch);
    }

    const std::string chosen = port_.chooseItem(
        byName ? line_text::kSimilarNameTitle : line_text::kSameSubnoTitle,
        CountItemReads::matchList(byName, data, start.listBranch), line_text::kStockHeading);
    if (chosen.empty()) return LookupAnswer::None;

    if (const long repeat = port_.repeatLine(row, chosen)) {
        return repeated(row, repeat, data, RepeatPath::ChosenFromList, start);
    }
    const Result<std::optional<CheckItem>> read = reads.master(chosen);
    if (!read) return readFailed(chosen, read.status());
    // The chosen item is gone: the count goes nowhere.
    if (!*read) return Status::failure(line_text::itemReadFailed(chosen, std::string()));
    item = **read;
    if (Status stocked = takeBookStock(item, chosen, start.branch); !stocked) return stocked;
    return finishFoundItem(item, start.branch);
}

Status CountItemLookup::takeBookStock(CheckItem& item, const std::string& itemNo,
                                      const std::string& branch) {
    const Result<Decimal> stock = host::services::BranchStock(tx_).quantity(branch, itemNo);
    if (!stock) return readFailed(itemNo, stock.status());
    item.stock_qty = *stock;
    return Status::success();
}

Result<LookupAnswer> CountItemLookup::finishFoundItem(CheckItem& item, const std::string& branch) {
    const Result<std::optional<Decimal>> cost = WarehouseReads(tx_).costPrice(branch, item.item_no);
    // A cost price that cannot be read is said, and the item is not taken.
    if (!cost) return readFailed(item.item_no, cost.status());
    // No row or a null cost price: the master's price stays.
    const Decimal costPrice = cost->value_or(Decimal());
    if (!costPrice.isZero()) item.base_price = costPrice;
    return LookupAnswer::Found;
}

LookupAnswer CountItemLookup::repeated(long row, long repeatLine, const std::string& entered,
                                       RepeatPath path, const LookupStart& start) {
    port_.applyRepeat(row, repeatLine, entered, path, start.checkFlag);
    return LookupAnswer::None;
}

void fillCountLine(host::dataview::ResultGrid& lines, long row, const CheckItem& item) {
    auto put = [&](std::string_view column, const std::string& text) {
        lines.setItem(row, column, Value(text));
    };
    host::services::fillItemColumns(item, host::services::kItemIdentityColumns, put);
    lines.setItem(row, "stock_qty", Value(item.stock_qty));
    lines.setItem(row, "out_price1", Value(item.base_price));
    lines.setItem(row, "out_price2", Value(item.sale_price));
    lines.setItem(row, "sale_price", Value(item.sale_price));
    lines.setItem(row, "in_price", Value(item.base_price));
    host::services::fillItemColumns(item, host::services::kItemDescriptionColumns, put);
}

}  // namespace stockcheck
