/*
 * Implements the host side a window reaches through its context: the login that checks an operator
 * against the database and fills gvar, the settings reader, and the operator-right queries. login
 * validates the operator, password, status and warehouse, then calls loadSettings, and only after
 * both succeed writes operinfo and g_branch_no. operatorRight reads the operator code login
 * stored, and wf_oper_grant turns its result into the 1/0/-1 the windows expect while keeping the
 * failure for lastRightFailure.
 */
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

// One message for both an unknown operator code and a wrong password.
constexpr const char* kBadLogin = "操作员代码或密码错误！";

}  // namespace

Host& Host::of(const ui::Context& context) {
    auto* host = dynamic_cast<Host*>(&context.host());
    if (!host) throw std::logic_error("window context's host is not the host application");
    return *host;
}

// gfunc is declared after gvar and message, so both are already constructed when it is given them.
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
    // row holds the four selected values in select order; row[1] is read only when the row was
    // found.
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

    // The settings steer the rules of every window: a login whose settings
    // cannot be read is refused with the reason.
    if (Status settings = loadSettings(); !settings) return settings;
    // Reached only after loadSettings succeeded: a settings failure leaves operinfo and
    // g_branch_no unchanged, though initfile and the settings read before the failure are already
    // in gvar.
    gvar.operinfo.operid = operid;
    gvar.operinfo.opername = trimBlanks(services::str2str(row[0]));
    gvar.g_branch_no = branch;
    return Status::success();
}

Status Host::loadSettings() {
    SettingLookup fromIni;
    if (ini_) {
        gvar.initfile = ini_->path();
        fromIni = [env = AppEnv(*ini_)](std::string_view key) { return env.find(key); };
    }
    // The first variable that cannot be read ends the reading.
    Status unread = Status::success();
    // Captures the local unread by reference, so it is valid only during the applySettings call
    // below; after the first failure every later key answers nullopt and its field keeps its
    // current value.
    SettingLookup fromSystem = [this, &unread](std::string_view key) -> std::optional<std::string> {
        if (!unread.ok()) return std::nullopt;
        Result<std::optional<std::string>> value = services::SystemVariables(sqlca_).get(key);
        if (value) return *value;
        unread = value.status().withContext("读取系统变量[" + std::string(key) + "]失败：");
        return std::nullopt;
    };
    gvar.applySettings({fromIni, fromSystem});
    return unread;
}

Result<bool> Host::operatorRight(std::string_view windowClass, int right) {
    // No logged-in operator or a right below 1 answers false without a query.
    if (gvar.operinfo.operid.empty() || right < 1) return false;
    const Result<std::optional<Value>> flag = sqlca_.selectValue(
        "SELECT grant_flag FROM sa_t_oper_grant WHERE oper_id = :oper "
        "AND lower(win_name) = lower(:win)",
        {{"oper", Value(gvar.operinfo.operid)}, {"win", Value(windowClass)}});
    if (!flag) return flag.status();
    return flag->has_value() && trimBlanks(services::str2str(**flag)) == "1";
}

int Host::wf_oper_grant(std::string_view windowClass, int right) {
    const Result<bool> granted = operatorRight(windowClass, right);
    // Overwritten on every call, success included, so lastRightFailure describes only the latest
    // check.
    rightFailure_ = granted.status();
    if (!granted) return -1;
    return *granted ? 1 : 0;
}

}  // namespace host::app
