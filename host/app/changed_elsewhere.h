#pragma once
// The message of a save refused because another workstation changed or
// deleted what this one read since it read it (the grid's checked update,
// host::dataview::failedRowChanged): what changed, that nothing of the save
// was written, and how to go on. A document (a stock document, a count sheet)
// is opened again; the rows of a list form are retrieved again.

#include <string>

namespace host::app {

// `what`: the grid's account of the row and its change.
std::string documentChangedElsewhere(const std::string& what);
std::string rowsChangedElsewhere(const std::string& what);

}  // namespace host::app
