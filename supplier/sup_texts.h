#pragma once
// The operator texts of the supplier settlement.

namespace supplier::texts {

inline constexpr const char* kBadPeriod = "请输入正确的结算期间！";
inline constexpr const char* kBadDate = "请输入正确的结算日期！";
inline constexpr const char* kFromAfterTo = "开始日期不能大于结束日期！";
inline constexpr const char* kRangeOutsidePeriod = "结算日期范围必须在结算期间之内！";
inline constexpr const char* kProcessFailed = "数据处理失败！";
inline constexpr const char* kInit = "正在初始化......";
inline constexpr const char* kProcessing = "正在处理......";
inline constexpr const char* kInLabel = "(进项汇总)";
inline constexpr const char* kPosLabel = "(POS销售汇总)";
inline constexpr const char* kSaleLabel = "(销售汇总)";
inline constexpr const char* kDots = "......";
inline constexpr const char* kShareLabel = "(分配汇总)";
inline constexpr const char* kValueLabel = "(数据计算)";
// A write or read that waited past the timeout for another workstation.
inline constexpr const char* kDatabaseBusy =
    "数据库正忙（其他工作站正在保存数据），请稍后重新执行。";
// The result grid's layout template could not be read; the database's
// reason follows.
inline constexpr const char* kLayoutUnread = "读取结果列的布局设置失败，结果按原来的列显示：";
// A source whose data view definition cannot be found; the definition's
// name follows.
inline constexpr const char* kSourceUnread = "读取数据失败！";
// A figure of the run too large for an exact decimal.
inline constexpr const char* kNumberTooLarge = "数值超出范围，无法精确计算";
// The closing message's note on sales shared to parties no run can store;
// a line per party follows.
inline constexpr const char* kUnstoredHead =
    "下列单位分得了商品的销售，但不是可结算的供应商（供应商档案中没有，或不是供应商），"
    "分给它们的销售未能保存：";
// The note's words for sales whose holder has no number to show: receipts
// booked with an empty supplier code, an item without a main supplier, an
// item missing from the item master.
inline constexpr const char* kReceiptWithoutCode = "无供应商编码的进货";
inline constexpr const char* kNoMainSupplier = "未指定主供应商的商品";
inline constexpr const char* kItemNotInMaster = "商品档案中没有的商品";

}  // namespace supplier::texts
