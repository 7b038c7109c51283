#include "settlement/check_flow_itemno.h"

#include <memory>
#include <string>

#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/ui/busy_scope.h"
#include "host/ui/context.h"
#include "host/ui/window.h"
#include "settle_core/run_port.h"
#include "settlement/item_code_repair.h"

namespace settlement {

namespace {

// The repair's definitions, found as the window's grids find theirs.
DefinitionLookup definitionsOf(host::ui::Window& owner) {
    return [&owner](const std::string& name) -> std::shared_ptr<const host::dataview::Definition> {
        std::shared_ptr<host::dataview::ResultGrid> grid = owner.context().makeGrid(name);
        if (!grid || !grid->hasDefinition()) return nullptr;
        // The definition lives as long as the grid that loaded it.
        return {grid, &grid->definition()};
    };
}

// A read that failed: the repair ends there, and the operator is told that
// the check did not finish. False when `read` failed.
bool readOrTell(host::ui::Window& owner, const host::Status& read) {
    if (read) return true;
    owner.messageBox(std::string(kRepairUnread) + "\r\n错误信息：" + read.message(),
                     host::ui::Icon::StopSign);
    return false;
}

// A save that failed, with the database's code and text: the repair ends
// there. False when `saved` failed.
bool savedOrTell(host::ui::Window& owner, const host::Status& saved) {
    if (saved) return true;
    owner.messageBox("保存错误！\r\n\n代码：" + std::to_string(saved.dbCode()) + "\r\n错误信息：" +
                         saved.message(),
                     host::ui::Icon::StopSign);
    return false;
}

}  // namespace

void f_check_flow_itemno(host::ui::Window& owner, const host::DateTime& adt_from,
                         const host::DateTime& adt_to) {
    settle::UiRunPort port(owner.context());
    host::ui::BusyScope busy(port);
    ItemCodeRepair repair(owner.context().sqlca(), definitionsOf(owner));
    // An empty item master leaves nothing to repair against: the repair ends
    // without a word.
    const host::Result<bool> master = repair.readMaster();
    if (!readOrTell(owner, master.status()) || !*master) return;
    // The day sums first, committed on their own, then the stock flow.
    const host::Result<ItemCodeRepair::DaySumPlan> daySums = repair.planDaySums(adt_from, adt_to);
    if (!readOrTell(owner, daySums.status())) return;
    if (!daySums->conflicts.empty()) {
        std::string text =
            "以下POS日结数据改为商品档案中的编码后与已有记录重复，POS日结数据未作修改：";
        for (const auto& line : daySums->conflicts) text += "\r\n" + line;
        owner.messageBox(text, host::ui::Icon::Exclamation);
    } else if (!savedOrTell(owner, repair.saveDaySums(daySums->changes))) {
        return;
    }
    const host::Result<std::vector<ItemCodeRepair::Change>> flow =
        repair.flowChanges(adt_from, adt_to);
    if (!readOrTell(owner, flow.status())) return;
    if (!savedOrTell(owner, repair.saveFlow(*flow))) return;
    owner.messageBox("检查完毕！");
}

}  // namespace settlement
