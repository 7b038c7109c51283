#pragma once
// A scenario reaches files only inside its own folder: what it includes and
// where it exports. The test is made on the paths as the file system resolves
// them, links followed, so that neither `..` nor a link inside the folder
// pointing elsewhere leads out of it.

#include <string>

namespace scenario {

// True when `path`, its links followed (as far as it exists), lies inside
// `folder` (its links followed too) or is the folder itself.
bool insideFolder(const std::string& folder, const std::string& path);

}  // namespace scenario
