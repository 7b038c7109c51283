#pragma once
// Operator texts of the count lines: item lookup, repeated items, line entry,
// collector import and item choice, exactly as the operators see them.

#include <string>

namespace stockcheck::line_text {

// Item lookup.
// The pick lists of a shared bar code and of a custom code, and the offer to
// create an unknown item, are every line's (host/services/item_code_lookup.h).
inline constexpr const char* kSimilarNameTitle = "有相似名称或助记码的商品信息";
// A read of the item master or of stock that failed: the count is not put on
// any item; the database's error text follows.
std::string itemReadFailed(const std::string& code, const std::string& error);
// Second bar codes that lead back to a code already followed.
std::string barcodeCycle(const std::string& code);

// Repeated items.
inline constexpr const char* kRepeatImportQuestion =
    "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时，自动在原["
    "实际盘点数量]上 + "
    "[本次盘点机采集的数量]?"
    "\r\n\r\n是：直接自动累加数量，如有重复不再提示。\r\n否：不累加数量，如有重复继续提示。";
inline constexpr const char* kRepeatCodeQuestion =
    "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时将[实际盘点数量]"
    "累加本次录入的数量?"
    "\r\n\r\n是：直接自动累加数量，如有重复不再提示。\r\n否：不累加数量，如有重复继续提示。";
inline constexpr const char* kRepeatSubnoNameQuestion =
    "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时自动将[实际盘点数量]"
    "累加本次录入的数量?";
// "编码为 "<entered>" 的商品已存在,不用再输入!\n与第 <line> 行重复"; without
// the blank before "的" when the item was chosen from a list.
std::string repeatRefused(const std::string& entered, long line, bool chosenFromList);

// Line entry.
inline constexpr const char* kLargeQuantity =
    "系统提示!\r\n\n您当前输入了一个大的数值，请确认其有效性！";

// Collector import.
inline constexpr const char* kImportAddsUp =
    "提示！\r\n\n盘点单导入明细数据时，如果已有相同商品存在则数量自动累加！";

// Item choice.
inline constexpr const char* kChooseWarehouseFirst = "请先选择[盘点录入单]的仓库！";
// "盘点仓库[<code>]不存在，请重新输入(选择)！"
std::string warehouseMissing(const std::string& code);

}  // namespace stockcheck::line_text
