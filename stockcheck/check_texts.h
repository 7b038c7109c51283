#pragma once
// Operator texts of the stock check window and its dialog, exactly as the
// operators see them.

#include <optional>
#include <string>
#include <vector>

#include "host/value/datetime.h"
#include "stockcheck/count_closing.h"
#include "stockcheck/count_records.h"

namespace stockcheck::check_text {

inline constexpr const char* kSheetName = "盘点录入单";
inline constexpr const char* kSheetKind = "PD";
inline constexpr const char* kLayoutTemplate = "缺省";
inline constexpr const char* kCurrency = "RMB";
inline constexpr const char* kWarehouseLabel = "仓库";

inline constexpr const char* kAlreadyLocked = "系统已“锁定”库存！";
// The window's status bar: the lock's state, and how it ends (or begins).
inline constexpr const char* kLockedState = "库存状态：已锁定（盘点中），不能做POS日结";
inline constexpr const char* kUnlockedState = "库存状态：未锁定";
inline constexpr const char* kLockUnread = "库存状态：无法读取库存锁定标志";
// The count sheets waiting for approval could not be read: how the lock
// ends cannot be told.
inline constexpr const char* kWaitingUnread = "无法读取有没有待审核的盘点单，锁定如何解除不能确定";
inline constexpr const char* kLockEndsOnApproval =
    "审核盘点单后自动解除锁定；也可用[操作]菜单的[解锁]解除";
inline constexpr const char* kLockEndsByHand =
    "锁定不会自动解除：盘点结束后请用[操作]菜单的[解锁]解除";
inline constexpr const char* kLockOnSave = "保存盘点单时自动锁定库存";
inline constexpr const char* kLockByHand = "盘点前可用[操作]菜单的[锁库]锁定库存";
inline constexpr const char* kAlreadyUnlocked = "系统已“解除”库存锁定！";
// The lock and unlock questions (three literals joined, nothing between).
std::string lockQuestion();
std::string unlockQuestion();
// Shown when the system variable store refuses the new flag; the database's
// error text follows.
inline constexpr const char* kLockNotStored = "库存锁定标志保存失败！\r\n";
inline constexpr const char* kDatabaseFailure = "数据库操作失败！\r\n";

inline constexpr const char* kRestoreQuestion = "您确认恢复商品原有库存量?";
inline constexpr const char* kRestoreDone = "恢复盘点执行前数据成功!";
inline constexpr const char* kRestoreFailed = "恢复盘点执行前数据失败!";
// The restore's question: kRestoreQuestion, then the count it undoes.
std::string restoreQuestion(const std::string& branch, const std::string& count);
// The restore undoes a count of the window's warehouse: none chosen yet.
inline constexpr const char* kRestoreNoBranch = "请先选择仓库，再恢复该仓库盘点执行前的库存！";
// A warehouse without a count (none begun, or the sheets of its counts all
// deleted): its stock is the stock before any count, and the restore, asked
// as ever, changes nothing.
std::string restoreNothingToUndo(const std::string& branch);
// The latest count of the warehouse was undone already, at `when`.
std::string restoreAlreadyDone(const std::string& branch, const std::string& count,
                               const host::DateTime& when);
// A count without its backup (begun by an earlier version, or its backup
// gone with a later count of the warehouse).
std::string restoreNoBackup(const std::string& count);
// Documents other than the count's own sheets moved the warehouse's stock
// after the backup: the restore would undo them.
std::string restoreUndoes(const std::string& branch, const std::string& count,
                          const std::vector<std::string>& documents);
// A flow row without a document number, as the refusal names it.
inline constexpr const char* kNoVoucher = "（无单号的库存变动）";
// Another workstation began a count of the warehouse after the question.
inline constexpr const char* kRestoreCountChanged =
    "该仓库刚刚开始了新的盘点（其他工作站保存了它的第一张盘点单），没有恢复库存。\r\n"
    "请再执行一次恢复，确认要撤销的盘点。";

// The count a sheet belongs to as the operator reads it:
// "PD260314000001（2026-03-14开始）".
std::string countShown(const CountInfo& count);
// Asked at the save when the sheet would join a count begun on another day
// or one that holds a sheet still to approve from an earlier day: 是 joins
// it, 否 begins a new count (whose beginning ends the old one: its sheets
// still to approve are approved no more), 取消 saves nothing.
std::string joinCountQuestion(const std::string& branch, const std::string& batch,
                              const host::Date& day, const CountInfo& count,
                              const std::optional<host::Date>& waitingSince);
// A sheet whose count has ended (count_closing.h), refused at its approval
// (`approving`) or at its save, naming both counts and what to do.
std::string closedCount(const ClosedCount& closed, bool approving);
// The save found the count changed since the question (or a question due
// that was not asked): nothing was written.
inline constexpr const char* kCountChanged =
    "保存时本单所属的盘点已有变化（其他工作站刚刚保存或审核了同一仓库、同一批次的盘点单），"
    "本单没有保存。\r\n请再保存一次。";

// "您没有打开[盘点录入单]的权限！"
std::string noRight(const std::string& sheetName);

// The header's warehouse change and its three buttons.
inline constexpr const char* kBranchQuestion =
    "您是否要改变[盘点录入单]的[仓库],\n注意:选[是], 数据列表中的[系统库存]将会改变!";
// Followed by the item code, "]" and the database's error text.
inline constexpr const char* kBranchStockFailed = "读取新仓库的库存失败，仓库没有改变！\r\n商品[";
inline constexpr const char* kCompareApproved = "单据已审核不能复查！";
inline constexpr const char* kCompareExplained =
    "“复查比较”是将盘点实数和备注中数字比较，将有差异的数据过滤出来！如果不需要复查，"
    "可以按右键过滤中的[取消]按钮即可！";
inline constexpr const char* kNotcheckApproved = "单据已审核，不能得到漏盘商品，请新增一张单据！";
inline constexpr const char* kSaveFirst = "请先保存，再进行此操作!";
inline constexpr const char* kRecheckApproved = "此单据已审核，不能执行此操作！";
inline constexpr const char* kRecheckQuestion = "是否执行电脑库存重新检索的操作！";
inline constexpr const char* kRecheckProgress = "开始检索......";

// The missed-items pass.
inline constexpr const char* kNoBatch = "请输入本次盘点的批次号！";
inline constexpr const char* kNoBranch = "请输入本次盘点的仓库号！";
inline constexpr const char* kNotcheckProgress = "数据处理";
inline constexpr const char* kNotcheckReadFailed = "读取盘点数据失败，不能生成漏盘商品！\r\n";
inline constexpr const char* kNotcheckBusy = "正在生成漏盘商品，请等待处理结束后再操作！";
inline constexpr const char* kNotcheckBusyClose =
    "正在生成漏盘商品，已通知中止，请等待处理结束后再关闭窗口！";
// "是否生成一张批次为[‘<batch>’]，仓库[‘<branch>’]的商品漏盘单据？"
std::string notcheckQuestion(const std::string& batch, const std::string& branch);

// The save and the approval.
inline constexpr const char* kSaveProgress = "正在盘点单处理";
inline constexpr const char* kNoLines =
    "没有输入单据的明细内容，不能保存！如果你想不保存退出，请选择[退出]。";
inline constexpr const char* kApproved = "此单据已审核，不可再对其操作!";
inline constexpr const char* kRetry = "单据保存失败，是否再试一次？";
inline constexpr const char* kApprovedMark = "已审核";
inline constexpr const char* kNotSaved = "单据有未保存的修改，保存没有成功，不能审核！";
// "保存成功！是否现在审核该单据？" with what each answer does.
std::string approveNowQuestion();

// The quantity-entry dialog.
inline constexpr const char* kQtyTitle = "盘点数量";
inline constexpr const char* kQtyLabel = "本次累加数量：";
inline constexpr const char* kQtyOk = "确定";

}  // namespace stockcheck::check_text
