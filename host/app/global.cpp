/*
 * Fills Global's settings from a chain of lookups. For each known name, the first lookup that has
 * a value wins, and that value is parsed into the field by its type. A name no lookup knows leaves
 * the field as it was.
 */
#include "host/app/global.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/value/ascii.h"

namespace host::app {
namespace {

// The whole trimmed text must be a decimal integer: " 12 " sets 12, while "12x" or blanks leave
// the field unchanged.
void readInt(const std::optional<std::string>& text, int& field) {
    if (!text) return;
    std::string t = trimBlanks(*text);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) field = v;
}

void readBool(const std::optional<std::string>& text, bool& field) {
    if (!text) return;
    std::string t = trimBlanks(*text);
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Unlike readInt, any value that is present sets the field. Only "1", "true", "yes", "y" or
    // "on" (any case) give true, so "2" or "" sets false.
    field = t == "1" || t == "true" || t == "yes" || t == "y" || t == "on";
}

void readText(const std::optional<std::string>& text, std::string& field) {
    // Text is copied as found, without trimming.
    if (text) field = *text;
}

}  // namespace

void Global::applySettings(std::initializer_list<SettingLookup> lookups) {
    auto find = [&](std::string_view name) -> std::optional<std::string> {
        for (const auto& lookup : lookups) {
            // Empty lookups in the list are skipped.
            if (!lookup) continue;
            if (auto v = lookup(name)) return v;
        }
        return std::nullopt;
    };
    readText(find("apptitle"), apptitle);
    readText(find("appname"), appname);
    readText(find("appdir"), appdir);
    readText(find("gs_cust_version"), gs_cust_version);
    readBool(find("stock_check"), stock_check);
    readInt(find("remove_pricetype"), remove_pricetype);
    readInt(find("remove_pricetype1"), remove_pricetype1);
    readInt(find("item_valid_day"), item_valid_day);
    readInt(find("query_day"), query_day);
    readText(find("numbermask"), numbermask);
    readText(find("moneymask"), moneymask);
    readText(find("gs_prompt_after_save"), gs_prompt_after_save);
    readInt(find("gl_itm_cls_nolen"), gl_itm_cls_nolen);
}

}  // namespace host::app
