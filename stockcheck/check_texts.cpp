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

}  // namespace stockcheck::check_text
