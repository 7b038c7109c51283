/*
 * Sorts report choices into titled menu groups. A fixed table gives each group's title and its
 * report names in display order. groupReports walks that table in order and, for each name, takes
 * every choice with that name that is not yet placed. Groups that match nothing are dropped.
 * Choices the table does not name go into a last 其他报表 group, sorted by name, which is also dropped
 * when empty.
 */
#include "gui/report_menu.h"

#include <algorithm>

namespace gui {
namespace {

// One menu group: its title and the report names it takes, in the order they are shown.
struct GroupOrder {
    const char* title;
    std::vector<const char*> names;
};

// Built once on the first call and shared by every later call.
const std::vector<GroupOrder>& groupOrder() {
    static const std::vector<GroupOrder> groups = {
        {"库存单据报表",
         {"ic_d_report_stock_detail", "ic_d_report_sheet_browse", "ic_d_report_branch_io_detail",
          "ic_d_report_branch_io_master", "ic_d_report_branch_io_total",
          "ic_d_report_itemin_detail", "ic_d_report_itemin_master", "ic_d_report_itemout_detail",
          "ic_d_report_itemout_master", "ic_d_report_deploy_total"}},
        {"库存盘点报表",
         {"ic_d_report_check_detail", "ic_d_report_check_master", "ic_d_report_check_bycls"}},
        {"综合结算报表",
         {"ic_d_report_item_profit_daysum", "ic_d_report_class_profit_daysum",
          "ic_d_report_class1_profit_daysum", "ic_d_report_class2_profit_daysum",
          "ic_d_report_item_profit_browse", "ic_d_report_class_profit_total",
          "ic_d_report_class1_profit_total", "ic_d_report_class2_profit_total",
          "ic_d_report_item_profit_master", "ic_d_report_item_jxc_detail",
          "ic_d_report_item_jxc_master", "ic_d_report_class_jxc_detail",
          "ic_d_report_stock_settle_browse", "ic_d_report_stock_jxc_detail",
          "ic_d_report_stock_jxc_master"}},
        {"供应商结算报表",
         {"st_d_sup_fifo_report_back", "st_d_sup_fifo_report", "st_d_sup_fifo_reportbakg",
          "ic_d_report_sup_jxc_master", "ic_d_report_sup_jxc_detail_old",
          "ic_d_report_sup_jxc_master_old", "ic_d_report_item_outof_date", "ic_d_report_pa_price"}},
        {"库存及补货报表",
         {"ic_d_report_stock_timetotal", "ic_d_report_stock_master",
          "ic_d_report_stock_fund_master", "ic_d_report_stock_total", "ic_d_report_stock_total_01",
          "ic_d_report_stock_target"}},
    };
    return groups;
}

}  // namespace

std::vector<ReportGroup> groupReports(const std::vector<host::dataview::ReportChoice>& choices) {
    std::vector<ReportGroup> out;
    // placed[i] marks a choice already taken, so a choice lands in one group only, even if its
    // name were listed twice in the table.
    std::vector<bool> placed(choices.size(), false);
    for (const GroupOrder& g : groupOrder()) {
        ReportGroup group{g.title, {}};
        for (const char* name : g.names) {
            for (size_t i = 0; i < choices.size(); ++i) {
                // Several choices with the same name all join the group at that name's place, in
                // their input order.
                if (placed[i] || choices[i].name != name) continue;
                group.reports.push_back(choices[i]);
                placed[i] = true;
            }
        }
        if (!group.reports.empty()) out.push_back(std::move(group));
    }
    ReportGroup rest{"其他报表", {}};
    for (size_t i = 0; i < choices.size(); ++i)
        if (!placed[i]) rest.reports.push_back(choices[i]);
    // std::sort is not stable, so choices sharing a name may come out in either order between
    // them.
    std::sort(rest.reports.begin(), rest.reports.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    if (!rest.reports.empty()) out.push_back(std::move(rest));
    return out;
}

}  // namespace gui
