#include "scenario/folder_bounds.h"

#include <filesystem>
#include <system_error>

namespace scenario {

bool insideFolder(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder), ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
    if (ec) return false;
    // Both resolved: the path is inside when it is reached from the folder
    // without going up.
    const fs::path relative = target.lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace scenario
