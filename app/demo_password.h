#pragma once
// Password of the demo operator "1001" in the demo database that `jxc --demo`
// creates. It exists only in that generated demo data (documented in the
// README); a real database gets its operators from `jxc --init-db` or the
// first-start dialog, and the program knows no password of its own.

namespace app {

inline constexpr const char* kDemoOperator = "1001";
inline constexpr const char* kDemoPassword = "demo1001";

}  // namespace app
