#pragma once
// A scenario reaches files only inside its own folder: what it includes and
// where it exports. The test is made on the paths as the file system resolves
// them, links followed, so that neither `..` nor a link inside the folder
// pointing elsewhere leads out of it.

#include <string>

#include "host/value/status.h"

namespace scenario {

// True when `path`, its links followed (as far as it exists), lies inside
// `folder` (its links followed too) or is the folder itself.
bool insideFolder(const std::string& folder, const std::string& path);

// Why a step may not write to `path` (or hand it to a window) although it
// lies inside the folder: its last part is a link (whose target, existing or
// not, is what would be written, wherever it lies), something other than a
// regular file (a FIFO, a device, a folder), or a file with a second name (a
// hard link, which the folder test cannot follow). "" when it may.
std::string writeRefusal(const std::string& path);

// The bytes of the regular file at `path` (links followed). Anything else
// is refused before it is opened for reading: a FIFO would keep the reader
// waiting for a writer that never comes.
host::Result<std::string> readRegularFile(const std::string& path);

}  // namespace scenario
