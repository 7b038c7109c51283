/*
 * Builds the operator's messages for a schema that cannot be set up or upgraded: each is a fixed
 * text with the stored version, this program's kVersion, a script or table name, or the rejected
 * days spliced in.
 */
#include "host/schema/schema_texts.h"

#include "host/schema/schema.h"

namespace schema::schema_text {

std::string newerThanProgram(int stored) {
    return "数据库结构的版本为 " + std::to_string(stored) + "，比本程序（版本 " +
           std::to_string(kVersion) + "）新，请先升级本程序后再使用";
}

std::string cannotUpgrade(int stored) {
    return "无法把数据库结构从版本 " + std::to_string(stored) + " 升级到版本 " +
           std::to_string(kVersion);
}

std::string scriptFailed(std::string_view name) {
    return "建立数据库结构的脚本“" + std::string(name) + "”执行失败";
}

std::string nothingToCopy(std::string_view table) {
    return "升级时数据表“" + std::string(table) + "”中没有可以转入新表的列";
}

// `first` and `last` are quoted exactly as received, without any check.
std::string daySumDays(std::string_view first, std::string_view last) {
    return "进销存日汇总的日期应写作“2026-03-01”的形式，收到的是“" + std::string(first) + "”和“" +
           std::string(last) + "”";
}

}  // namespace schema::schema_text
