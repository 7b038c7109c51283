#include "host/services/approval.h"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "host/db/busy.h"
#include "host/db/exact_storage.h"
#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/services/system_variables.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

constexpr std::string_view kStockHeader = "ic_t_inout_store_master";
constexpr std::string_view kCountHeader = "ic_t_check_master";

// The stock document kinds: movement letter, direction ('*' the header's own,
// 'T' a transfer), and whether the line price is a purchase cost.
struct KindRule {
    std::string_view kind;
    char letter;
    char direction;
    bool receipt;
};
constexpr std::array<KindRule, 8> kKinds = {{
    {"PI", 'A', '+', true},
    {"GI", 'E', '+', true},
    {"RO", 'F', '-', false},
    {"RI", 'D', '+', false},
    {"JO", 'J', '-', false},
    {"KO", 'K', '-', false},
    {"OO", 'O', '*', false},
    {"IO", 'G', 'T', false},
}};

const KindRule* ruleOf(const std::string& sheetNo, const std::string& transNo) {
    std::string prefix = sheetNo.substr(0, 2);
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& rule : kKinds) {
        if (rule.kind == prefix) return &rule;
    }
    for (const auto& rule : kKinds) {
        if (transNo.size() == 1 && rule.letter == transNo[0]) return &rule;
    }
    return nullptr;
}

struct FlowRow {
    char letter;
    char direction;
    std::string branch;
    Value otherBranch;
    Value supcust;
    std::string item;
    Decimal qty;
    Decimal inPrice;
    Decimal salePrice;
    Decimal amount;
    long line = 0;  // the document line it comes from (1 = the first)
};

// The first flow row whose figures the database could not keep exactly (a
// computed amount past 15 significant digits); nullptr when there is none.
const FlowRow* notExact(const std::vector<FlowRow>& rows) {
    for (const FlowRow& r : rows) {
        for (const Decimal* d : {&r.qty, &r.inPrice, &r.salePrice, &r.amount})
            if (!db::storesExactly(*d)) return &r;
    }
    return nullptr;
}

std::string notExactReason(const std::string& sheetNo, const FlowRow& row) {
    return "单据[" + sheetNo + "]第" + std::to_string(row.line) + "行的金额或数量超过" +
           std::to_string(db::kExactDigits) + "位数字，数据库不能精确保存，不能审核！";
}

}  // namespace

ApprovalOutcome Approval::refuse(std::string reason) {
    // Nothing is committed: the unit (or its opener's) rolls back as it ends.
    ApprovalOutcome out;
    out.reason = std::move(reason);
    return out;
}

ApprovalOutcome Approval::databaseFailure() {
    ApprovalOutcome out;
    out.reason = approvalFailureText(tx_);
    return out;
}

std::string approvalFailureText(const db::Transaction& tx) {
    // Another workstation held the database past the busy timeout: nothing
    // was written, and the same approval can simply be tried again.
    if (db::failedBusy(tx)) return approval_text::kDatabaseBusy;
    return "单据审核失败！\r\n\n代码：" + std::to_string(tx.sqldbcode()) + "\r\n错误信息：" +
           tx.sqlerrtext();
}

ApprovalOutcome Approval::approve(std::string_view sheetNoIn, std::string_view headerTable) {
    const std::string sheetNo = trimBlanks(std::string(sheetNoIn));
    if (sheetNo.empty()) return {0, "单据号为空，不能审核！"};
    if (headerTable != kStockHeader && headerTable != kCountHeader) {
        return {0, "不能审核此类单据：" + std::string(headerTable)};
    }
    db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure();
    ApprovalOutcome out =
        headerTable == kStockHeader ? approveStockDocument(sheetNo) : approveCountSheet(sheetNo);
    // A refusal or a failure commits nothing: the unit rolls back as it ends
    // (a joined unit is rolled back by its opener, who reads the result).
    if (out.result != 1) return out;
    if (unit.commit() != 0) return databaseFailure();
    return out;
}

bool Approval::markApproved(const std::string& table, const std::string& sheetNo,
                            ApprovalOutcome& out) {
    // The table name is one of the two constants above, never outside input.
    int rc =
        tx_.execute("UPDATE " + table +
                        " SET approve_flag = '1', confirm_man = :oper, confirm_date = :now "
                        "WHERE sheet_no = :sheet AND COALESCE(approve_flag, '0') <> '1'",
                    {{"oper", Value(operid_)}, {"now", Value(now_)}, {"sheet", Value(sheetNo)}});
    if (rc != 0) {
        out = databaseFailure();
        return false;
    }
    if (tx_.sqlnrows() != 1) {
        out = refuse(approval_text::kAlreadyApproved);
        return false;
    }
    return true;
}

namespace {

// Writes the flow rows and moves branch stock; -1 when a statement failed.
int writeMovements(db::Transaction& tx, const std::vector<FlowRow>& rows,
                   const std::string& sheetNo, const DateTime& now, const std::string& operid,
                   bool receipt) {
    BranchStock stock(tx);
    for (const FlowRow& r : rows) {
        int rc = tx.execute(
            "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, d_branch_no, "
            "supcust_no, item_no, oper_date, real_qty, in_price, sale_price, sheet_amount, "
            "oper_id) VALUES (:voucher, :trans, :db, :branch, :dbranch, :supcust, :item, :date, "
            ":qty, :in_price, :sale_price, :amount, :oper)",
            {{"voucher", Value(sheetNo)},
             {"trans", Value(std::string(1, r.letter))},
             {"db", Value(std::string(1, r.direction))},
             {"branch", Value(r.branch)},
             {"dbranch", r.otherBranch},
             {"supcust", r.supcust},
             {"item", Value(r.item)},
             {"date", Value(now)},
             {"qty", Value(r.qty)},
             {"in_price", Value(r.inPrice)},
             {"sale_price", Value(r.salePrice)},
             {"amount", Value(r.amount)},
             {"oper", Value(operid)}});
        if (rc != 0) return -1;
        Decimal delta = r.letter == 'P' ? r.qty : (r.direction == '+' ? r.qty : -r.qty);
        std::optional<Decimal> price;
        if (receipt && r.direction == '+') price = r.inPrice;
        if (stock.move(r.branch, r.item, delta, price) != 0) return -1;
    }
    return 0;
}

bool stockLocked(db::Transaction& tx, bool& failed) {
    SystemVariables vars(tx);
    std::optional<std::string> flag = vars.get(kStockLockVariable);
    failed = tx.sqlcode() == -1;
    return flag.value_or(std::string()) == "1";
}

}  // namespace

ApprovalOutcome Approval::approveStockDocument(const std::string& sheetNo) {
    std::vector<Value> h;
    int rc = tx_.selectInto(
        "SELECT approve_flag, trans_no, db_no, branch_no, d_branch_no, supcust_no "
        "FROM ic_t_inout_store_master WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, h);
    if (rc == -1) return databaseFailure();
    if (rc == db::kSqlNotFound) return refuse("单据[" + sheetNo + "]不存在，不能审核！");
    if (str2str(h[0]) == "1") return refuse(approval_text::kAlreadyApproved);

    const KindRule* rule = ruleOf(sheetNo, trimBlanks(str2str(h[1])));
    if (!rule) return refuse("单据[" + sheetNo + "]的类型不明，不能审核！");

    bool failed = false;
    const bool locked = stockLocked(tx_, failed);
    if (failed) return databaseFailure();
    if (locked) return refuse(approval_text::kStockLocked);

    const std::string branch = trimBlanks(str2str(h[3]));
    const std::string otherBranch = trimBlanks(str2str(h[4]));
    if (branch.empty()) return refuse("单据[" + sheetNo + "]没有指定仓库，不能审核！");
    char direction = rule->direction;
    if (direction == '*') {
        const std::string own = trimBlanks(str2str(h[2]));
        if (own != "+" && own != "-") {
            return refuse("单据[" + sheetNo + "]的出入库标志不明，不能审核！");
        }
        direction = own[0];
    }
    if (direction == 'T' && (otherBranch.empty() || otherBranch == branch)) {
        return refuse("调拨单[" + sheetNo + "]的调入仓库为空或与调出仓库相同，不能审核！");
    }
    const std::string supcustText = trimBlanks(str2str(h[5]));
    const Value supcust = supcustText.empty() ? Value() : Value(supcustText);

    std::vector<FlowRow> rows;
    db::Cursor lines = tx_.declare(
        "SELECT item_no, in_qty, valid_price, orgi_price, sub_amount "
        "FROM ic_t_inout_store_detail WHERE sheet_no = :sheet ORDER BY flow_id");
    if (lines.open({{"sheet", Value(sheetNo)}}) != 0) return databaseFailure();
    std::vector<Value> line;
    long lineNo = 0;
    while ((rc = lines.fetch(line)) == 0) {
        ++lineNo;
        const std::string item = trimBlanks(str2str(line[0]));
        const Decimal qty = dec2dec(line[1]);
        if (item.empty() || qty.isZero()) continue;
        const Decimal price = dec2dec(line[2]);
        const Decimal amount =
            line[4].isNull() ? (price * qty).rounded(BranchStock::kScale) : dec2dec(line[4]);
        FlowRow row{rule->letter, direction, branch,           Value(), supcust, item,
                    qty,          price,     dec2dec(line[3]), amount,  lineNo};
        if (direction == 'T') {
            row.direction = '-';
            row.otherBranch = Value(otherBranch);
            rows.push_back(row);
            row.direction = '+';
            row.branch = otherBranch;
            row.otherBranch = Value(branch);
        }
        rows.push_back(row);
    }
    lines.close();
    if (rc == -1) return databaseFailure();
    if (const FlowRow* bad = notExact(rows)) return refuse(notExactReason(sheetNo, *bad));

    ApprovalOutcome out;
    if (!markApproved(std::string(kStockHeader), sheetNo, out)) return out;
    if (writeMovements(tx_, rows, sheetNo, now_, operid_, rule->receipt) != 0) {
        return databaseFailure();
    }
    return {1, ""};
}

ApprovalOutcome Approval::approveCountSheet(const std::string& sheetNo) {
    std::vector<Value> h;
    int rc = tx_.selectInto(
        "SELECT approve_flag, branch_no FROM ic_t_check_master WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, h);
    if (rc == -1) return databaseFailure();
    if (rc == db::kSqlNotFound) return refuse("单据[" + sheetNo + "]不存在，不能审核！");
    if (str2str(h[0]) == "1") return refuse(approval_text::kAlreadyApproved);
    const std::string branch = trimBlanks(str2str(h[1]));
    if (branch.empty()) return refuse("单据[" + sheetNo + "]没有指定仓库，不能审核！");

    std::vector<FlowRow> rows;
    db::Cursor lines = tx_.declare(
        "SELECT item_no, real_qty, stock_qty, in_price, sale_price "
        "FROM ic_t_check_detail WHERE sheet_no = :sheet ORDER BY flow_id");
    if (lines.open({{"sheet", Value(sheetNo)}}) != 0) return databaseFailure();
    std::vector<Value> line;
    long lineNo = 0;
    while ((rc = lines.fetch(line)) == 0) {
        ++lineNo;
        const std::string item = trimBlanks(str2str(line[0]));
        if (item.empty()) continue;
        const Decimal diff = dec2dec(line[1]) - dec2dec(line[2]);
        const Decimal price = dec2dec(line[3]);
        rows.push_back(FlowRow{'P', diff.sign() < 0 ? '-' : '+', branch, Value(), Value(), item,
                               diff, price, dec2dec(line[4]),
                               (diff * price).rounded(BranchStock::kScale), lineNo});
    }
    lines.close();
    if (rc == -1) return databaseFailure();
    if (const FlowRow* bad = notExact(rows)) return refuse(notExactReason(sheetNo, *bad));

    ApprovalOutcome out;
    if (!markApproved(std::string(kCountHeader), sheetNo, out)) return out;
    if (writeMovements(tx_, rows, sheetNo, now_, operid_, false) != 0) return databaseFailure();
    return {1, ""};
}

}  // namespace host::app
