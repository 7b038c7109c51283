#include "documents/line_prices.h"

#include <vector>

#include "documents/line_arithmetic.h"
#include "documents/line_cells.h"
#include "documents/line_stock_texts.h"
#include "host/services/item_prices.h"

namespace documents {

using host::Decimal;
using host::Value;
using host::services::ItemInfo;

host::Result<std::optional<Decimal>> LinePrices::transferPrice(int type, const ItemInfo& item,
                                                               bool receiving) {
    switch (type) {
        case 1:
            return item.item_price;
        case 2:
            return item.sale_price;
        case 3:
            return item.cost_price;
        case 4: {
            // The sending price's search counts for the receiving price too.
            const bool foundBefore = purPrice_ && !purPrice_->isZero();
            const host::Result<std::optional<host::services::ReceiptLinePrice>> last =
                stock_.lastPurchasePrice(item.item_no);
            // A failed read is the failure, never taken for no receipt line.
            if (!last) {
                return last.status().withContext("读取商品[" + item.item_no +
                                                 "]的最近进货价失败：");
            }
            const bool found = last->has_value();
            if (found) purPrice_ = (*last)->price;
            if (found || (receiving && foundBefore)) return purPrice_;
            return item.price;
        }
        default:
            return item.price;
    }
}

bool LinePrices::priceLine(long row, const ItemInfo& item) {
    const LineSettings settings = cells_.port().settings();
    const SheetKind& kind = cells_.sheetKind();
    host::services::ItemPrices prices = cells_.services().prices();
    salePrice_ = item.sale_price;
    purPrice_ = Decimal(0);

    // 1. US dollar rate of the dollar layout.
    if (cells_.setting("pisheet_specform") == "pi_mbow") {
        const host::Result<Decimal> rate = prices.dollarRateForLine();
        if (!rate) return readFailed(rate.status());
        cells_.setNumber(row, "coin_rate", *rate);
    }

    // 2. The line price by kind.
    switch (kind.linePrice) {
        case LinePrice::Transfer: {
            const host::Result<std::optional<Decimal>> sending =
                transferPrice(settings.sendingPriceType, item, false);
            if (!sending) return readFailed(sending.status());
            const host::Result<std::optional<Decimal>> receiving =
                transferPrice(settings.receivingPriceType, item, true);
            if (!receiving) return readFailed(receiving.status());
            cells_.setNumber(row, "base_price", *sending);
            cells_.setNumber(row, "orgi_price", *receiving);
            break;
        }
        case LinePrice::Customer: {
            const host::Result<std::optional<Decimal>> price = prices.customerReturnPrice(
                cells_.header("customer_no", 0), item.item_no, item.item_price);
            if (!price) return readFailed(price.status());
            cells_.setNumber(row, "orgi_price", *price);
            break;
        }
        case LinePrice::Free:
            cells_.setNumber(row, "orgi_price", Decimal(0));
            break;
        case LinePrice::Purchase:
            cells_.setNumber(row, "orgi_price", item.price);
            break;
    }

    // 3. The warehouse's own retail price, when it keeps one.
    if (kind.warehouseRetailPrice) {
        const host::Result<std::optional<Decimal>> retail =
            prices.retailPriceForLine(cells_.header("branch_no", 1), item.item_no, salePrice_);
        if (!retail) return readFailed(retail.status());
        salePrice_ = *retail;
    }

    // 4. The retail column (transfers have none).
    if (!kind.transfer) cells_.setNumber(row, "sale_price", salePrice_);
    return true;
}

bool LinePrices::readFailed(const host::Status& why) {
    cells_.port().messageBox(why.message(), host::ui::Icon::StopSign);
    return false;
}

bool LinePrices::afterFill(long row, const ItemInfo& item) {
    LinePort& port = cells_.port();
    const SheetKind& kind = cells_.sheetKind();

    // 5. The amount follows the price just set.
    arithmetic_.amountFollowsPrice(row);

    // 6. Stock texts of a transfer line.
    if (kind.transfer) stock_.wf_get_stock("item_no", item.item_no, row);

    // 7. The warehouse's cost price for returns, losses and other documents
    // of the "vrlq" edition.
    if (kind.editionCostPrice && port.settings().edition == "vrlq") {
        const host::Result<std::optional<Decimal>> cost =
            cells_.services().prices().costPriceForLine(cells_.header("branch_no", 1),
                                                        cells_.text(row, "item_no"));
        // A cost that cannot be read is said; the line keeps its price.
        if (!cost) port.messageBox(cost.message(), host::ui::Icon::StopSign);
        if (cost.ok() && cost->has_value()) {
            cells_.setNumber(row, "orgi_price", **cost);
            arithmetic_.amountFollowsPrice(row);
        }
    }

    // 8. Stock check of outgoing kinds: item entry ends here.
    if (kind.outgoing() && port.settings().stockCheck) {
        port.checkStock(cells_.header("branch_no", 1), item.item_no,
                        cells_.number(row, "in_qty").value_or(Decimal()));
        return true;
    }

    // 9. Purchase receipts of the "pi_book" layout: retail price x the
    // line's discount rate.
    if (kind.discountOnItemEntry && cells_.setting("pisheet_specform") == "pi_book") {
        const std::optional<Decimal> rate = cells_.number(row, "other1");
        if (positive(rate) && *rate < Decimal(1)) {
            cells_.setNumber(row, "orgi_price", times(salePrice_, rate));
            arithmetic_.amountFollowsPrice(row);
        }
    }
    return false;
}

}  // namespace documents
