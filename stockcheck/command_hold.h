#pragma once
// A sheet window held while a long pass of it runs: the toolbar and both
// grids disabled, and each of the window's commands that would change, write
// or replace the sheet answering that the pass runs. Everything comes back
// as it was when the hold ends, whichever way the pass ends.

#include <string>
#include <utility>
#include <vector>

#include "host/ui/event_table.h"

namespace host::app {
class pub_w_sheetno_input;
}

namespace stockcheck {

class CommandHold {
  public:
    // Holds `w` for a pass that shows its progress under `progressTitle`;
    // `running` is true while the hold lasts, and a held command tells
    // `busy`.
    CommandHold(host::app::pub_w_sheetno_input& w, bool& running, const char* busy,
                const char* progressTitle);
    ~CommandHold();
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

  private:
    host::app::pub_w_sheetno_input& w_;
    bool& running_;
    const char* busy_;
    bool toolbar_ = true, header_ = true, lines_ = true;
    std::vector<std::pair<std::string, host::ui::EventHandler>> saved_;
};

}  // namespace stockcheck
