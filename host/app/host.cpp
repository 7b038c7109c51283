#include "host/app/host.h"

#include <cctype>
#include <stdexcept>
#include <vector>

#include "host/app/app_env.h"
#include "host/auth/password.h"
#include "host/db/transaction.h"
#include "host/services/system_variables.h"
#include "host/services/text_helpers.h"
#include "host/services/warehouses.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

constexpr const char* kBadLogin = "操作员代码或密码错误！";

}  // namespace

Host& Host::of(const ui::Context& context) {
    auto* host = dynamic_cast<Host*>(&context.host());
    if (!host) throw std::logic_error("window context's host is not the host application");
    return *host;
}

Host::Host(db::Transaction& sqlca, const ui::Clock& clock, ui::IniFile* ini, ui::UiPort* ui)
    : gfunc(sqlca, gvar, clock, message, ui), sqlca_(sqlca), ini_(ini) {
    if (ini_) gvar.initfile = ini_->path();
}

Status Host::login(std::string_view operidIn, std::string_view password,
                   std::string_view branchIn) {
    const std::string operid = trimBlanks(operidIn);
    std::vector<Value> row;
    db::SqlCode rc = sqlca_.selectInto(
        "SELECT oper_name, oper_pw, branch_no, oper_status FROM sa_t_operator_i "
        "WHERE oper_id = :oper",
        {{"oper", Value(operid)}}, row);
    if (rc == db::kSqlFailed) return sqlca_.status().withContext("读取操作员失败：");
    if (rc == db::kSqlNotFound || !host::auth::verifyPassword(password, services::str2str(row[1])))
        return Status::failure(kBadLogin);
    if (trimBlanks(services::str2str(row[3])) == "0")
        return Status::failure("该操作员已停用，不能登录！");

    std::string branch = trimBlanks(branchIn);
    if (branch.empty()) branch = trimBlanks(services::str2str(row[2]));
    if (branch.empty()) return Status::failure("请选择登录的仓库！");
    const Result<std::optional<std::string>> warehouse = services::Warehouses(sqlca_).name(branch);
    if (!warehouse) return warehouse.status().withContext("读取仓库失败：");
    if (!*warehouse) return Status::failure("仓库[" + branch + "]不存在！");

    gvar.operinfo.operid = operid;
    gvar.operinfo.opername = trimBlanks(services::str2str(row[0]));
    gvar.g_branch_no = branch;
    loadSettings();
    return Status::success();
}

void Host::loadSettings() {
    SettingLookup fromIni;
    if (ini_) {
        gvar.initfile = ini_->path();
        fromIni = [env = AppEnv(*ini_)](std::string_view key) { return env.find(key); };
    }
    // A variable that cannot be read counts as not set: the default stays.
    SettingLookup fromSystem = [this](std::string_view key) {
        return services::SystemVariables(sqlca_).get(key).valueOr(std::nullopt);
    };
    gvar.applySettings({fromIni, fromSystem});
}

int Host::wf_oper_grant(std::string_view windowClass, int right) {
    if (gvar.operinfo.operid.empty() || right < 1) return 0;
    const Result<std::optional<Value>> flag = sqlca_.selectValue(
        "SELECT grant_flag FROM sa_t_oper_grant WHERE oper_id = :oper "
        "AND lower(win_name) = lower(:win)",
        {{"oper", Value(gvar.operinfo.operid)}, {"win", Value(windowClass)}});
    // A right that cannot be read is not granted.
    return flag.ok() && flag->has_value() && trimBlanks(services::str2str(**flag)) == "1" ? 1 : 0;
}

}  // namespace host::app
