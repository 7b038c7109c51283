#pragma once
// The name of each document kind as the operator reads it ("验收入库单"),
// written once: the numbering's messages, the document windows' kinds and
// the menus all take it from here.

#include <string_view>

namespace host::services {

// The name of document kind `kind` (in capitals: "PI", "PD", "PO"); "" for a
// kind of no name known here.
std::string_view documentKindName(std::string_view kind);

}  // namespace host::services
