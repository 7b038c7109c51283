#pragma once
// A small window for the runner's tests: a line grid over a test view with
// a validation rule and an item-changed handler that asks a Yes/No question
// and posts a recount, a button, a check box, a drop-down list, and a user
// event that writes a row. Registered only in the tests' own registry.

#include <memory>
#include <string>

#include "host/ui/window.h"

namespace host::dataview {
class Registry;
}
namespace host::ui {
class WindowRegistry;
}

namespace scenario::testing {

// The test view sc_d_test_lines over the table sc_test_lines.
void addTestViews(host::dataview::Registry& registry);
// sc_w_test (the window below: also a toolbar, a response window it opens
// with ue_ask, a yielding pass ue_pass with progress, a choice ue_choose of
// its lines), sc_w_refuse (closes itself on open) and sc_w_ask (the
// response window).
void addTestWindows(host::ui::WindowRegistry& registry);

// SQL that makes the tables the test window works on, for `sql` blocks.
inline constexpr const char* kTestTables =
    "CREATE TABLE sc_test_lines (item_no varchar(13) PRIMARY KEY, qty numeric(16,4), amt "
    "numeric(16,4));\n"
    "CREATE TABLE sc_test_saved (note varchar(40), line_count integer, oper_id varchar(4), "
    "saved_at datetime);\n";

}  // namespace scenario::testing
