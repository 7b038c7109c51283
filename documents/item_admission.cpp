#include "documents/item_admission.h"

#include "documents/line_cells.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

// Whether the master stops the item; a null flag and a missing item let the
// entry go on, a failed read is the failure.
host::Result<bool> disabled(const RuleServices& services, const std::string& item) {
    const host::Result<std::optional<std::string>> flag = services.codes().displayFlag(item);
    if (!flag) return flag.status().withContext("读取商品[" + item + "]的停用标志失败：");
    return flag->has_value() && **flag != "1";
}

// True unless the header's supplier must supply the item and does not; the
// supplier checked is left in `supplier`. A failed read is the failure.
host::Result<bool> suppliedByHeaderSupplier(const LineCells& cells, const std::string& item,
                                            std::string& supplier) {
    if (!cells.port().supplierItemsOnly()) return true;
    if (!cells.sheetKind().supplierDocument()) return true;
    supplier = cells.header("sup_no", 0);
    if (host::trimBlanks(supplier).empty()) return true;
    const host::Result<bool> supplied = cells.services().codes().suppliedBy(item, supplier);
    if (!supplied) {
        return supplied.status().withContext("读取商品[" + item + "]的供应商失败：");
    }
    return *supplied;
}

}  // namespace

std::optional<ItemRefusal> itemRefusal(const LineCells& cells, const std::string& itemNo) {
    const host::Result<bool> stopped = disabled(cells.services(), itemNo);
    if (!stopped) return ItemRefusal{ItemRefusal::Reason::ReadFailed, stopped.message()};
    if (*stopped) {
        return ItemRefusal{ItemRefusal::Reason::Disabled,
                           "商品" + itemNo + "在基本档案中已经停用，不能进行业务操作！"};
    }
    std::string supplier;
    const host::Result<bool> supplied = suppliedByHeaderSupplier(cells, itemNo, supplier);
    if (!supplied) return ItemRefusal{ItemRefusal::Reason::ReadFailed, supplied.message()};
    if (!*supplied) {
        return ItemRefusal{ItemRefusal::Reason::OtherSupplier,
                           "此商品‘" + itemNo + "’不是此供应商‘" + supplier +
                               "’提供的商品，在此供应商的单据中不能输入或选择此商品！"};
    }
    return std::nullopt;
}

bool admitItem(const LineCells& cells, const std::string& itemNo) {
    const auto refusal = itemRefusal(cells, itemNo);
    if (!refusal) return true;
    cells.port().messageBox(refusal->message, refusal->icon());
    return false;
}

}  // namespace documents
