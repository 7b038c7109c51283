#pragma once
// The schema's SQL scripts, embedded into the program at build time.

#include <string_view>
#include <vector>

namespace schema {

struct Script {
    std::string_view name;  // file name, e.g. "basic.sql"
    std::string_view sql;
};

namespace detail {
const std::vector<Script>& embeddedScripts();
}

}  // namespace schema
