/*
 * Builds the operator texts of check_texts.h that need joining or take arguments: the lock and
 * unlock questions, the rights refusal, the missed-items and approve-now questions, a count's
 * description, the join question, and the restore and closed-count refusals. Each function returns
 * a new string built from fixed text and its arguments. They share no state and may be called in
 * any order.
 */
#include "stockcheck/check_texts.h"

namespace stockcheck::check_text {

std::string lockQuestion() {
    return std::string("是否将系统库存“锁定”？\n\n") +
           "注意：一旦锁定库存，系统影响库存的业务将被屏蔽，只有当[盘点录入单]审核，或手工" +
           "解除库存锁定标志后，才可以审核业务单据或做系统POS日结。";
}

std::string unlockQuestion() {
    return std::string("是否“解除”库存锁定？\n\n") +
           "注意：如果有盘点实数未输入到[盘点录入单]，或有[盘点录入单]"
           "未审核，请不要“解除”库存锁定，" +
           "否则将影响系统库存数据和系统综合分析数据的正确性！";
}

std::string noRight(const std::string& sheetName) {
    return "您没有打开[" + sheetName + "]的权限！";
}

std::string notcheckQuestion(const std::string& batch, const std::string& branch) {
    return "是否生成一张批次为[‘" + batch + "’]，仓库[‘" + branch + "’]的商品漏盘单据？";
}

std::string approveNowQuestion() {
    return std::string("保存成功！是否现在审核该单据？") +
           "\n\n<是>--该单据立即生效，且不能再修改；" +
           "\n<否>--只保存该单据但不生效，直到您下次审核后才生效。";
}

// A count whose start date is unknown (began empty) shows the unknown-date text in place of a
// date.
std::string countShown(const CountInfo& count) {
    return count.countNo + "（" +
           (count.began ? count.began->toString() + "开始" : "开始日期不明") + "）";
}

std::string joinCountQuestion(const std::string& branch, const std::string& batch,
                              const host::Date& day, const CountInfo& count,
                              const std::optional<host::Date>& waitingSince) {
    std::string why;
    // An unknown start (began empty) never equals day, so it also gives this reason. The waiting
    // reason below gets a leading comma only when this one was set.
    if (count.began != day) why = "它不是本单日期" + day.toString() + "开始的";
    if (waitingSince) {
        why += std::string(why.empty() ? "" : "，") + "还有" + waitingSince->toString() +
               "的盘点单未审核";
    }
    return "仓库[" + branch + "]批次[" + batch + "]最近的盘点是" + countShown(count) + "，" + why +
           "。\n\n是否把本单归入这次盘点？"
           "\n<是>--归入这次盘点，与它的盘点单一起计算实盘数量；"
           "\n<否>--开始新的盘点，本单为第一张，按现在的电脑库存盘点并备份盘点前的库存"
           "（这次盘点结束：它未审核的盘点单不能再审核，只能删除，其中的商品请在新的盘点中重新盘点"
           "）；"
           "\n<取消>--不保存。";
}

std::string restoreQuestion(const std::string& branch, const std::string& count) {
    return std::string(kRestoreQuestion) + "\n\n将撤销仓库[" + branch + "]最近的盘点" + count +
           "，恢复盘点执行前该仓库的库存数量和成本价；其他仓库不变。";
}

std::string restoreNothingToUndo(const std::string& branch) {
    return std::string(kRestoreQuestion) + "\n\n仓库[" + branch +
           "]没有盘点（没有开始过盘点，或盘点单已全部删除），现在的库存就是盘点执行前的库存，"
           "恢复不会改变任何库存。";
}

std::string restoreAlreadyDone(const std::string& branch, const std::string& count,
                               const host::DateTime& when) {
    // Only the first 16 characters of the time's text are shown.
    return "仓库[" + branch + "]最近的盘点" + count + "已于" + when.toString().substr(0, 16) +
           "恢复过盘点执行前的库存，不能再次恢复！";
}

std::string closedCount(const ClosedCount& closed, bool approving) {
    // The flag only picks which action the refusal names. The reason and the advice depend on
    // whether later or restored is set.
    const char* verb = approving ? "审核" : "保存";
    std::string why;
    std::string todo;
    // When later is empty the count is taken as restored, so restored must then hold a value: it
    // is dereferenced without a test.
    if (closed.later) {
        why = "仓库[" + closed.branch + "]批次[" + closed.batch + "]已开始了后来的盘点" +
              countShown(*closed.later) + "，盘点" + closed.count.countNo + "已经结束";
        todo =
            "请删除本单；其中的商品如还需要盘点，请在盘点" + closed.later->countNo + "中重新盘点。";
    } else {
        why = "这次盘点已于" + closed.restored->toString().substr(0, 16) +
              "恢复（撤销了它对库存的改变），已经结束";
        todo = "请删除本单；如还需要盘点，请保存一张新的盘点单，开始新的盘点。";
    }
    return "盘点单" + closed.sheetNo + "属于盘点" + countShown(closed.count) + "，" + why +
           "。本单不能再" + verb +
           "：它的盈亏是按那次盘点时的电脑库存计算的，"
           "审核它会把旧的盈亏加到现在的库存上。\r\n" +
           todo;
}

std::string restoreNoBackup(const std::string& count) {
    return "盘点" + count +
           "没有盘点执行前的库存备份（它由旧版本开始，或该仓库后来的盘点已取代它的备份），"
           "不能恢复库存！\r\n每次盘点开始（保存它的第一张盘点单）时都会备份该仓库的库存。";
}

std::string restoreUndoes(const std::string& branch, const std::string& count,
                          const std::vector<std::string>& documents) {
    constexpr size_t kNamed = 10;
    // At most kNamed documents are named, joined by 、. For example, with 12 documents the first 10
    // are named and 等共12张单据 follows, while 10 or fewer get no total.
    std::string list;
    for (size_t i = 0; i < documents.size() && i < kNamed; ++i)
        list += (i == 0 ? "" : "、") + documents[i];
    if (documents.size() > kNamed) list += "等共" + std::to_string(documents.size()) + "张单据";
    return "盘点" + count + "开始后，下列单据改变了仓库[" + branch + "]的库存：\r\n" + list +
           "\r\n恢复库存会撤销它们，不能恢复！";
}

}  // namespace stockcheck::check_text
