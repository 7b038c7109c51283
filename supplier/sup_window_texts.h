#pragma once
// The operator texts of the supplier settlement window.

namespace supplier::texts {

inline constexpr const char* kTitle = "供应商进销存结算";
inline constexpr const char* kStatusText =
    "供应商进销存结算模块--选择供应商和期间，进行进销存结算处理！";
inline constexpr const char* kCount = "记录数：";
inline constexpr const char* kNoSupplierRun = "请选择某一供应商后在结算！";
inline constexpr const char* kNoSupplierQuery = "请选择某一供应商后在查询！";
inline constexpr const char* kNoSupplierDelete = "请选择或指定一供应商后在做结算删除！";
inline constexpr const char* kRunNote =
    "\n\n注意：系统月结时间需要一段时间，请不要中途中断，结算完成后会自动提示！";
inline constexpr const char* kAllRunNote =
    "\n\n注意：系统月结时间需要相当长的一段时间，请不要中途中断，结算完成后会自动提示！";
inline constexpr const char* kDeleteNote = "\n\n注意：此操作必须小心, 删除数据可以重新结算处理！";
inline constexpr const char* kSavedContinue =
    "数据保存成功！结算处理完毕！是否继续结算其它供应商？";
// The same question in two parts, with a note between them.
inline constexpr const char* kSaved = "数据保存成功！结算处理完毕！";
inline constexpr const char* kContinueQuestion = "是否继续结算其它供应商？";
inline constexpr const char* kAllDone = "所有供应商数据结算成功！处理完毕！";
// After kAllDone when the supplier list held nobody: the sales are named,
// none stored.
inline constexpr const char* kNoSupplierListed =
    "供应商列表中没有供应商（往来单位中没有标记为供应商的），没有保存任何供应商的结算数据。";
inline constexpr const char* kDeleted = "删除数据成功！";
// The stored result could not be read (the database's reason follows); the
// grid keeps what it showed.
inline constexpr const char* kReadFailed = "读取结算数据失败！";
inline constexpr const char* kDeleteFailed = "删除数据失败！";
inline constexpr const char* kNoSupplierFound = "没有满足条件的供应商信息！";
// The supplier master could not be read (the database's reason follows).
inline constexpr const char* kSupplierUnread = "读取供应商资料失败！";
inline constexpr const char* kInvalidGrid = "无效的数据窗口";
// The file types of 数据导出 (the entries in this order: workbook, CSV in
// UTF-8, CSV in GBK) and of the hidden second export.
inline constexpr const char* kExportFilter =
    "Excel 工作簿 (*.xlsx),*.xlsx,CSV 文件 UTF-8 编码 (*.csv),*.csv,CSV 文件 GBK 编码 "
    "(*.csv),*.csv";
inline constexpr const char* kTextFilter = "文本文件 (*.txt),*.txt";
inline constexpr const char* kExportFailed = "导出失败：";
// 数据导出 of a grid without rows: said instead of writing an empty file.
inline constexpr const char* kNothingToExport = "没有可导出的数据！";

}  // namespace supplier::texts
