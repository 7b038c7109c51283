#pragma once
// Operator texts of the stock check window and its dialog, exactly as the
// operators see them.

#include <string>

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
// Refusal when there is no backup of branch stock to restore from: restoring
// an empty backup would wipe the stock of every warehouse.
inline constexpr const char* kRestoreNoBackup = "没有盘点执行前的库存备份数据，不能恢复库存！";
// Refusal of a backup an earlier version of the program took each time the
// stock lock turned on: it may hold stock counted halfway through a count.
inline constexpr const char* kRestoreOldBackup =
    "库存备份是旧版本在每次锁定库存时所做的，可能已含部分盘点结果，"
    "不能据此恢复盘点执行前的库存！\r\n下次盘点开始（保存第一张盘点单或锁定库存）时"
    "会重新备份库存。";

// "您没有打开[盘点录入单]的权限！"
std::string noRight(const std::string& sheetName);

// The quantity-entry dialog.
inline constexpr const char* kQtyTitle = "盘点数量";
inline constexpr const char* kQtyLabel = "本次累加数量：";
inline constexpr const char* kQtyOk = "确定";

}  // namespace stockcheck::check_text
