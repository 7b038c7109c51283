#pragma once
// Finds data view definitions by name under a root folder: <root>/views/**/<name>.yaml
// (or <root>/**/<name>.yaml when the root has no views folder). Parsed
// definitions are cached; lookups are thread-safe.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/dataview/definition.h"
#include "host/value/status.h"

namespace host::dataview {

class Registry {
  public:
    explicit Registry(std::string root);

    // The definition called `name` (case-insensitive); the failure says
    // that there is no such file or why it does not load.
    Result<std::shared_ptr<const Definition>> load(const std::string& name) const;
    // The same as a lookup: nullptr when there is none.
    std::shared_ptr<const Definition> find(const std::string& name) const {
        return load(name).valueOr(nullptr);
    }
    // Adds (or replaces) a definition that does not come from a file.
    void add(std::shared_ptr<const Definition> definition);
    // Names of every definition file found.
    std::vector<std::string> names() const;
    const std::string& root() const { return root_; }

  private:
    void scan() const;
    std::string root_;
    mutable std::mutex mutex_;
    mutable bool scanned_ = false;
    mutable std::map<std::string, std::string> paths_;  // lower-case name -> file
    mutable std::map<std::string, std::shared_ptr<const Definition>> cache_;
};

}  // namespace host::dataview
