#pragma once
// Reads a procedure call written as text: "EXECUTE name 'a', 'b', 12",
// "EXEC name('it''s', NULL, -1.5);". Literals become Values (quoted text with
// '' for a quote inside, numbers, NULL); they are handed to the procedure as
// arguments and never become SQL.

#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {

struct ProcedureCall {
    std::string name;
    std::vector<Value> args;
};

// The call `text` writes; the failure says where it is no procedure call.
Result<ProcedureCall> parseProcedureCall(std::string_view text);

}  // namespace host::db
