/*
 * Registers the module's window classes with the host registry by class name, and builds both the
 * window menu and the document-list menu from one table. windowMenu is that table. browseKinds
 * reads its slash parameters to choose the kinds the document list shows, browseMenu turns each
 * kind into a query entry, and the entry form's factory collects the menu parameters meant for it.
 * Both factories read the menu each time the registry calls them, so a new menu entry reaches them
 * without other changes.
 */
#include "app/register_windows.h"

#include "documents/ic_w_sheet_parent_form.h"
#include "host/app/dw_filter.h"
#include "host/app/dw_find.h"
#include "host/app/dw_sort.h"
#include "host/app/entry_form.h"
#include "host/app/item_input_form.h"
#include "host/app/order_sheet.h"
#include "host/app/sheet_browse.h"
#include "host/app/sheet_setup.h"
#include "host/services/document_kind_names.h"
#include "host/ui/window_registry.h"
#include "replenishment/ic_w_stock_target_form.h"
#include "replenishment/st_w_auto_purchase.h"
#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/ic_w_check_inputqty.h"
#include "supplier/st_w_sup_jxc_form.h"

namespace app {
namespace {

// A document kind's menu entry is its name.
std::string kindTitle(std::string_view kind) {
    return std::string(host::services::documentKindName(kind));
}

}  // namespace

void registerWindows(host::ui::WindowRegistry& registry) {
    // One line per window class, e.g.
    //   registry.add<ic_w_check_form>("ic_w_check_form");
    registry.add<documents::ic_w_sheet_parent_form>(documents::ic_w_sheet_parent_form::kClassName);
    registry.add<stockcheck::ic_w_check_form>(stockcheck::ic_w_check_form::kClassName);
    registry.add<stockcheck::ic_w_check_inputqty>(stockcheck::ic_w_check_inputqty::kClassName);
    registry.add<settlement::st_w_stat_jxc_daysum>(settlement::st_w_stat_jxc_daysum::kClassName);
    registry.add<settlement::st_w_stat_jxc_form>(settlement::st_w_stat_jxc_form::kClassName);
    registry.add<supplier::st_w_sup_jxc_form>(supplier::st_w_sup_jxc_form::kClassName);
    // The host's new-item entry, opened by the lines' item lookup.
    registry.add<host::app::bi_w_item_input_form>(host::app::bi_w_item_input_form::kClassName);
    registry.add<replenishment::ic_w_stock_target_form>(
        replenishment::ic_w_stock_target_form::kClassName);
    registry.add<replenishment::st_w_auto_purchase>(replenishment::st_w_auto_purchase::kClassName);
    // The host's purchase order sheet, opened on an order just written.
    registry.add<host::app::co_w_sheet_orderinfo>(host::app::co_w_sheet_orderinfo::kClassName);
    // The host's entry form of an updatable definition, e.g. the opening stock.
    registry.add(host::app::pub_w_entry_form::kClassName, [](host::ui::Context& c) {
        // Gathers the parameter of every menu entry that opens the entry form, at present only
        // "ic_d_stock_init_form", and hands the list to the form.
        std::vector<std::string> entries;
        for (const auto& entry : windowMenu())
            if (entry.className == host::app::pub_w_entry_form::kClassName)
                entries.push_back(entry.param);
        return std::make_unique<host::app::pub_w_entry_form>(c, std::move(entries));
    });
    // The host's grid dialogs: sort, find, filter and layout set-up.
    registry.add<host::app::pub_w_dw_sort>(host::app::pub_w_dw_sort::kClassName);
    registry.add<host::app::pub_w_dw_find>(host::app::pub_w_dw_find::kClassName);
    registry.add<host::app::pub_w_dw_filter>(host::app::pub_w_dw_filter::kClassName);
    registry.add<host::app::pub_w_sheet_setup>(host::app::pub_w_sheet_setup::kClassName);
    // The host's list of stored documents, for every kind the menu opens.
    registry.add(host::app::pub_w_sheet_browse::kClassName, [](host::ui::Context& c) {
        return std::make_unique<host::app::pub_w_sheet_browse>(c, browseKinds());
    });
}

std::vector<host::app::BrowseKind> browseKinds() {
    std::vector<host::app::BrowseKind> kinds;
    for (const auto& entry : windowMenu()) {
        // Only a parameter "/CODE" names a document kind. An empty parameter or the entry form's
        // "ic_d_stock_init_form" is skipped here, while "/PI" passes with code "PI".
        if (entry.param.size() < 2 || entry.param[0] != '/') continue;
        const std::string code = entry.param.substr(1);
        // Of the slash entries, only the count sheet and the shared sheet form make browse kinds.
        // The count sheet gets its own browse definition and false in the last field; the rest get
        // the report definition and true. For example, "/PD" on ic_w_check_form gives {"PD", its
        // title, "ic_w_check_form", "ic_d_check_sheet_browse", false}.
        const bool countSheet = entry.className == stockcheck::ic_w_check_form::kClassName;
        if (!countSheet && entry.className != documents::ic_w_sheet_parent_form::kClassName)
            continue;
        kinds.push_back({code, entry.title, entry.className,
                         countSheet ? "ic_d_check_sheet_browse" : "ic_d_report_sheet_browse",
                         !countSheet});
    }
    // The purchase orders, the automatic purchase's among them, open in the
    // host's order sheet.
    kinds.push_back({"PO", kindTitle("PO"), host::app::co_w_sheet_orderinfo::kClassName,
                     "co_d_order_sheet_browse", true});
    // With the current menu this is nine kinds in menu order, then PO.
    return kinds;
}

std::vector<WindowMenuEntry> browseMenu() {
    std::vector<WindowMenuEntry> menu;
    for (const auto& kind : browseKinds())
        menu.push_back(
            {"单据查询", kind.name + "查询", host::app::pub_w_sheet_browse::kClassName, kind.code});
    return menu;
}

// browseKinds keeps this order. The class names are literals, and browseKinds and the entry form's
// factory compare them with the registered kClassName values, so each must match exactly for its
// entry to be picked up.
std::vector<WindowMenuEntry> windowMenu() {
    return {
        {"库存盘点", kindTitle("PD"), "ic_w_check_form", "/PD"},
        {"库存单据", kindTitle("PI"), "ic_w_sheet_parent_form", "/PI"},
        {"库存单据", kindTitle("GI"), "ic_w_sheet_parent_form", "/GI"},
        {"库存单据", kindTitle("RO"), "ic_w_sheet_parent_form", "/RO"},
        {"库存单据", kindTitle("RI"), "ic_w_sheet_parent_form", "/RI"},
        {"库存单据", kindTitle("JO"), "ic_w_sheet_parent_form", "/JO"},
        {"库存单据", kindTitle("KO"), "ic_w_sheet_parent_form", "/KO"},
        {"库存单据", kindTitle("OO"), "ic_w_sheet_parent_form", "/OO"},
        {"库存单据", kindTitle("IO"), "ic_w_sheet_parent_form", "/IO"},
        {"智能补货", "库存指标设置", "ic_w_stock_target_form", ""},
        {"综合结算", "综合数据日结", "st_w_stat_jxc_daysum", ""},
        {"综合结算", "综合数据月结", "st_w_stat_jxc_form", ""},
        {"综合结算", "期初库存录入", "pub_w_entry_form", "ic_d_stock_init_form"},
        {"供应商结算", "供应商进销存结算", "st_w_sup_jxc_form", ""},
        {"智能补货", "智能补货处理", "st_w_auto_purchase", ""},
    };
}

}  // namespace app
