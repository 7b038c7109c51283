/*
 * Builds the operator texts that carry a code, a line number or a database error by joining fixed
 * text around the arguments, and reads no state.
 */
#include "stockcheck/line_texts.h"

namespace stockcheck::line_text {

std::string itemReadFailed(const std::string& code, const std::string& error) {
    // The database's error text starts on a line of its own.
    return "读取商品[" + code + "]的资料失败，本行未录入！\r\n" + error;
}

std::string barcodeCycle(const std::string& code) {
    return "商品条码[" + code + "]的一品多码设置循环引用，请检查商品档案！";
}

std::string repeatRefused(const std::string& entered, long line, bool chosenFromList) {
    return "编码为 \"" + entered + (chosenFromList ? "\"" : "\" ") +
           "的商品已存在,不用再输入!\n与第 " + std::to_string(line) + " 行重复";
}

std::string warehouseMissing(const std::string& code) {
    return "盘点仓库[" + code + "]不存在，请重新输入(选择)！";
}

}  // namespace stockcheck::line_text
