#include "settlement/check_flow_itemno.h"

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/busy_scope.h"
#include "host/ui/context.h"
#include "host/ui/window.h"
#include "host/value/ascii.h"
#include "settle_core/run_port.h"
#include "settlement/engine.h"

namespace settlement {

namespace {

struct Change {
    std::vector<host::Value> key;  // the row's key as read (old code included)
    std::string newCode;
};

// The master codes: exact ones, and for each upper-cased code the first
// master code in ascending order.
struct Master {
    std::set<std::string, std::less<>> exact;
    std::unordered_map<std::string, std::string> byUpper;
};

// The SELECT of a definition of the repair; empty when it does not load.
std::string selectOf(host::ui::Window& owner, const char* view) {
    std::unique_ptr<host::dataview::ResultGrid> grid = owner.context().makeGrid(view);
    if (!grid || !grid->hasDefinition()) return {};
    return grid->definition().sql;
}

// The code a row's code becomes; empty when it stays.
std::string repaired(const Master& m, const std::string& code) {
    if (code.empty() || m.exact.count(code)) return {};
    auto it = m.byUpper.find(host::asciiUpper(code));
    return it == m.byUpper.end() ? std::string() : it->second;
}

// Writes the changes of one table in one transaction: 1 committed, 0 nothing
// to write, -1 failed (told to the operator, rolled back).
int save(host::ui::Window& owner, host::db::Transaction& tx, const char* update,
         const std::vector<Change>& changes, const std::vector<const char*>& keyNames) {
    if (changes.empty()) return 0;
    std::string text;
    {
        host::db::UnitOfWork unit(tx);
        bool ok = unit.started();
        for (size_t k = 0; ok && k < changes.size(); ++k) {
            const Change& c = changes[k];
            host::db::Params p{{"new_code", host::Value(c.newCode)}};
            for (size_t i = 0; i < keyNames.size(); ++i) p.emplace_back(keyNames[i], c.key[i]);
            ok = tx.execute(update, p) != host::db::kSqlFailed;
        }
        ok = ok && unit.commit().ok();
        // The code and text are taken before the unit rolls back.
        if (!ok)
            text = "保存错误！\r\n\n代码：" + std::to_string(tx.sqldbcode()) + "\r\n错误信息：" +
                   databaseFailure(tx).message();
    }
    if (text.empty()) return 1;
    owner.messageBox(text, host::ui::Icon::StopSign);
    return -1;
}

// The item master's codes, exactly and in capitals; false when it could
// not be read.
bool readMaster(host::ui::Window& owner, host::db::Transaction& tx, Master& master) {
    const std::string sql = selectOf(owner, "st_d_checkitemno_info");
    if (sql.empty()) return false;
    auto cursor = tx.declare(sql);
    if (cursor.open() != host::db::kSqlOk) return false;
    std::vector<host::Value> v;
    while (cursor.fetch(v) == host::db::kSqlOk) {
        if (v[0].isNull()) continue;
        const std::string code = v[0].toString();
        master.exact.insert(code);
        master.byUpper.try_emplace(host::asciiUpper(code), code);
    }
    cursor.close();
    return true;
}

// Day sums: key (warehouse, item, day). False when a save failed (the
// operator was told).
bool repairDaySums(host::ui::Window& owner, host::db::Transaction& tx, const Master& master,
                   const host::DateTime& adt_from, const host::DateTime& adt_to) {
    std::vector<Change> changes;
    const std::string sql = selectOf(owner, "st_d_checkitemno_pos");
    auto cursor = tx.declare(sql);
    if (!sql.empty() &&
        cursor.open({{"as_from", host::Value(adt_from.date.toDayKey())},
                     {"as_to", host::Value(adt_to.date.toDayKey())}}) == host::db::kSqlOk) {
        std::vector<host::Value> v;
        while (cursor.fetch(v) == host::db::kSqlOk) {
            const std::string code = v[0].isNull() ? "" : v[0].toString();
            const std::string fixed = repaired(master, code);
            if (!fixed.empty()) changes.push_back({v, fixed});
        }
        cursor.close();
    }
    // The keys the table would hold: a repaired row must not meet a row
    // already there (in or outside the range) nor another repaired row.
    std::vector<std::string> conflicts;
    std::set<std::tuple<std::string, std::string, std::string>> taken;
    for (const Change& c : changes) {
        const std::string day = c.key[1].toString(), branch = c.key[2].toString();
        host::Value there = tx.selectValue(
            "SELECT 1 FROM pos_t_daysum WHERE branch_no = :b AND item_no = :i AND oper_date = "
            ":d",
            {{"b", host::Value(branch)}, {"i", host::Value(c.newCode)}, {"d", host::Value(day)}});
        if (!there.isNull() || !taken.insert({branch, c.newCode, day}).second)
            conflicts.push_back("仓库 " + branch + " 日期 " + day + "：" + c.key[0].toString() +
                                " → " + c.newCode);
    }
    if (!conflicts.empty()) {
        std::string text =
            "以下POS日结数据改为商品档案中的编码后与已有记录重复，POS日结数据未作修改：";
        for (const auto& line : conflicts) text += "\r\n" + line;
        owner.messageBox(text, host::ui::Icon::Exclamation);
    } else if (save(owner, tx,
                    "UPDATE pos_t_daysum SET item_no = :new_code "
                    " WHERE item_no = :item_no AND oper_date = :oper_date AND branch_no = "
                    ":branch_no",
                    changes, {"item_no", "oper_date", "branch_no"}) == -1) {
        return false;
    }
    return true;
}

// Stock flow: key (serial, item); the serial alone is unique, so no
// rewrite can collide. False when the save failed (the operator was told).
bool repairFlow(host::ui::Window& owner, host::db::Transaction& tx, const Master& master,
                const host::DateTime& adt_from, const host::DateTime& adt_to) {
    std::vector<Change> changes;
    const std::string sql = selectOf(owner, "st_d_checkitemno_flow");
    auto cursor = tx.declare(sql);
    if (!sql.empty() && cursor.open({{"adt_from", host::Value(adt_from)},
                                     {"adt_to", host::Value(adt_to)}}) == host::db::kSqlOk) {
        std::vector<host::Value> v;
        while (cursor.fetch(v) == host::db::kSqlOk) {
            const std::string fixed = repaired(master, v[1].isNull() ? "" : v[1].toString());
            if (!fixed.empty()) changes.push_back({v, fixed});
        }
        cursor.close();
    }
    if (save(owner, tx,
             "UPDATE ic_t_flow SET item_no = :new_code WHERE sheet_no = :sheet_no AND item_no "
             "= :item_no",
             changes, {"sheet_no", "item_no"}) == -1)
        return false;
    return true;
}

}  // namespace

void f_check_flow_itemno(host::ui::Window& owner, const host::DateTime& adt_from,
                         const host::DateTime& adt_to) {
    host::db::Transaction& tx = owner.context().sqlca();
    settle::UiRunPort port(owner.context());
    host::ui::BusyScope busy(port);
    Master master;
    if (!readMaster(owner, tx, master) || master.exact.empty()) return;
    if (!repairDaySums(owner, tx, master, adt_from, adt_to)) return;
    if (!repairFlow(owner, tx, master, adt_from, adt_to)) return;
    owner.messageBox("检查完毕！");
}

}  // namespace settlement
