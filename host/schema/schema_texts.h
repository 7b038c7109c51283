#pragma once
// What the operator is told when the database's structure cannot be set up
// or brought up to this program's version (the program then does not start,
// "无法建立数据库结构：" before it), and when a stored procedure of the schema
// is called wrongly. The database's own account follows only as a detail.

#include <string>
#include <string_view>

namespace schema::schema_text {

inline constexpr const char* kCannotStart = "无法开始建立数据库结构";
inline constexpr const char* kCannotReadVersion = "无法读取数据库结构的版本";
inline constexpr const char* kCannotRecordVersion = "无法记录数据库结构的版本";
inline constexpr const char* kCannotCommit = "无法保存建立好的数据库结构";
inline constexpr const char* kDaySumArguments = "进销存日汇总需要起始日期和截止日期";

// A database that a newer program has set up (one workstation upgraded
// first): "数据库结构的版本为 999，比本程序（版本 3）新，请先升级本程序后再使用".
std::string newerThanProgram(int stored);
// The structure of version `stored` could not be brought up to this one.
std::string cannotUpgrade(int stored);
// The schema script `name` failed.
std::string scriptFailed(std::string_view name);
// A table set aside for the upgrade had no column the new table keeps.
std::string nothingToCopy(std::string_view table);
// The days given to the daily stock summary are not dates.
std::string daySumDays(std::string_view first, std::string_view last);

}  // namespace schema::schema_text
