#pragma once
// Period codes typed by an operator: a settlement period is "yyyymm" with a
// month from 01 to 12, read with the blanks around it removed.

#include <optional>
#include <string>
#include <string_view>

namespace host::period {

// The code without the blanks around it when it is a valid period; nullopt
// otherwise ("", "2024-3", "202413").
std::optional<std::string> checked(std::string_view text);

// The period before a typed code ("202401" gives "202312"); nullopt when the
// code is not valid.
std::optional<std::string> checkedPrevious(std::string_view text);

}  // namespace host::period
