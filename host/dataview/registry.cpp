/*
 * Maps lower-cased file stems to paths with one lazy scan, and caches parsed definitions by
 * lower-cased name. load, add and names all hold mutex_, and scan runs only under it, so the scan
 * happens once per registry. Definitions added directly live only in the cache and are found
 * before any file.
 */
#include "host/dataview/registry.h"

#include <cctype>
#include <filesystem>

#include "host/dataview/definition_loader.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace fs = std::filesystem;

Registry::Registry(std::string root) : root_(std::move(root)) {}

void Registry::scan() const {
    if (scanned_) return;
    // Set before scanning, so a missing folder or a failed iteration is not retried, and files
    // added later are never seen.
    scanned_ = true;
    fs::path base = fs::path(root_) / "views";
    std::error_code ec;
    if (!fs::is_directory(base, ec)) base = root_;
    if (!fs::is_directory(base, ec)) return;
    for (auto it = fs::recursive_directory_iterator(base, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& p = it->path();
        if (p.extension() != ".yaml" && p.extension() != ".yml") continue;
        // When two files share a stem, the first one the iteration meets is kept.
        paths_.emplace(asciiLower(p.stem().string()), p.string());
    }
}

Result<std::shared_ptr<const Definition>> Registry::load(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::string key = asciiLower(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    scan();
    auto path = paths_.find(key);
    if (path == paths_.end()) {
        return Status::failure("data view '" + name + "' not found under " + root_);
    }
    auto d = loadDefinitionFile(path->second);
    // A failed load is not cached, so the next call reads the file again.
    if (!d) return d;
    if (asciiLower((*d)->name) != key) {
        return Status::failure(path->second + ": the file defines '" + (*d)->name +
                               "', expected '" + name + "'");
    }
    cache_[key] = *d;
    return d;
}

void Registry::add(std::shared_ptr<const Definition> definition) {
    std::lock_guard lock(mutex_);
    cache_[asciiLower(definition->name)] = std::move(definition);
}

std::vector<std::string> Registry::names() const {
    std::lock_guard lock(mutex_);
    scan();
    std::vector<std::string> out;
    for (const auto& [k, v] : paths_) out.push_back(k);
    for (const auto& [k, v] : cache_)
        if (!paths_.count(k)) out.push_back(k);
    return out;
}

}  // namespace host::dataview
