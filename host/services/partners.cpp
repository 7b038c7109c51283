#include "host/services/partners.h"

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace host::services {
namespace {

Result<std::optional<std::string>> textRead(const Result<std::optional<Value>>& v) {
    if (!v) return v.status();
    if (!*v) return std::optional<std::string>();
    return std::optional<std::string>(str2str(**v));
}

}  // namespace

Result<std::optional<std::string>> Partners::name(std::string_view code) {
    return textRead(tx_.selectValue("SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :s",
                                    {{"s", Value(code)}}));
}

Result<std::optional<std::string>> Partners::supplierName(std::string_view code) {
    return textRead(tx_.selectValue(
        "SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :s AND supcust_flag = 'S'",
        {{"s", Value(code)}}));
}

Result<std::optional<std::string>> Partners::storedCode(std::string_view code) {
    return textRead(tx_.selectValue(
        "SELECT supcust_no FROM bi_t_supcust_info WHERE supcust_no = :s", {{"s", Value(code)}}));
}

}  // namespace host::services
