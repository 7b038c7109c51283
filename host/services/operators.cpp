/*
 * Provides the operator services of the login: counting operators, creating the first operator in
 * one unit of work, and looking up an operator's warehouse. createFirstOperator checks its input
 * and hashes the password before it touches the database. It then checks for a duplicate, creates
 * a head office only when no warehouse exists, inserts the operator and the grants, and commits.
 * Any return before the commit leaves the unit uncommitted.
 */
#include "host/services/operators.h"

#include "host/auth/password.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace host::services {

using host::Value;

host::Result<bool> hasOperators(host::db::Transaction& tx) {
    const Result<std::optional<Value>> n = tx.selectValue("SELECT count(*) FROM sa_t_operator_i");
    if (!n) return n.status().withContext("读取操作员失败：");
    // A missing or null count is read as 0, which means no operators.
    return n->value_or(Value()).toInteger().value_or(0) > 0;
}

host::Status createFirstOperator(host::db::Transaction& tx, const FirstOperator& op,
                                 const std::vector<std::string>& windowClasses) {
    using host::Status;
    using host::db::kSqlOk;
    // size() counts bytes, so the 1 to 4 limit applies to bytes, not characters.
    if (op.code.empty() || op.code.size() > 4) return Status::failure("操作员编号须为1至4个字符。");
    if (op.password.empty()) return Status::failure("密码不能为空。");
    // Hashing happens before the unit starts, so a hash failure leaves the database untouched.
    auto hash = host::auth::hashPassword(op.password);
    if (!hash) return Status::failure("无法生成密码散列。");
    // One unit of work, rolled back whole as it ends without its commit.
    host::db::UnitOfWork unit(tx, host::db::StrayWork::Discard);
    // Each database step's failure is taken from tx with the step's text in front of it.
    auto fail = [&](const std::string& what) {
        return host::db::databaseFailure(tx, {}, what + "：");
    };
    if (!unit.started()) return fail("无法开始事务");
    const Result<std::optional<Value>> exists = tx.selectValue(
        "SELECT count(*) FROM sa_t_operator_i WHERE oper_id = :id", {{"id", Value(op.code)}});
    // From here on each early return ends the unit without a commit, so nothing written earlier in
    // it is kept.
    if (!exists) return exists.status().withContext("读取操作员失败：");
    if (exists->value_or(Value()).toInteger().value_or(0) > 0)
        return Status::failure("操作员" + op.code + "已存在。");
    // The head office of a database without warehouses, else the first one.
    const Result<std::optional<Value>> first =
        tx.selectValue("SELECT min(branch_no) FROM bi_t_branch_info");
    if (!first) return first.status().withContext("读取仓库失败：");
    // min over an empty table is null, which becomes "" and triggers creating the head office
    // "000001".
    std::string branch = str2str(first->value_or(Value()));
    if (branch.empty()) {
        branch = "000001";
        if (tx.execute("INSERT INTO bi_t_branch_info (branch_no, branch_name, branch_type) "
                       "VALUES ('000001', '总店', '0')") != kSqlOk)
            return fail("建立总店失败");
    }
    if (tx.execute(
            "INSERT INTO sa_t_operator_i (oper_id, oper_name, oper_pw, branch_no, oper_status) "
            "VALUES (:id, :name, :pw, :branch, '1')",
            {{"id", Value(op.code)},
             {"name", Value(op.name.empty() ? op.code : op.name)},
             {"pw", Value(*hash)},
             {"branch", Value(branch)}}) != kSqlOk)
        return fail("保存操作员失败");
    for (const std::string& win : windowClasses) {
        // The upsert lets a class listed twice, or a grant already stored, end with grant_flag '1'
        // instead of failing.
        if (tx.execute("INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) "
                       "VALUES (:id, :win, '1') ON CONFLICT (oper_id, win_name) "
                       "DO UPDATE SET grant_flag = excluded.grant_flag",
                       {{"id", Value(op.code)}, {"win", Value(win)}}) != kSqlOk)
            return fail("保存操作员权限失败");
    }
    if (!unit.commit()) return fail("提交失败");
    return Status::success();
}

// valueOr(nullopt) turns a failed read into no row, so both a failure and an unknown code give "".
std::string operatorBranch(host::db::Transaction& tx, const std::string& code) {
    // Only a hint for the login dialog: the login itself reads the operator.
    return str2str(tx.selectValue("SELECT branch_no FROM sa_t_operator_i WHERE oper_id = :id",
                                  {{"id", Value(code)}})
                       .valueOr(std::nullopt)
                       .value_or(Value()));
}

}  // namespace host::services
