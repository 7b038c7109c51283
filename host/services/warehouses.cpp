#include "host/services/warehouses.h"

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace host::app {

Result<std::optional<std::string>> Warehouses::name(std::string_view branch) {
    const Result<std::optional<Value>> name =
        tx_.selectValue("SELECT branch_name FROM bi_t_branch_info WHERE branch_no = :branch",
                        {{"branch", Value(branch)}});
    if (!name) return name.status();
    if (!*name) return std::optional<std::string>();
    return std::optional<std::string>(str2str(**name));
}

}  // namespace host::app
