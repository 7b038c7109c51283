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

}  // namespace stockcheck::check_text
