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

namespace host::dataview {

class Registry {
  public:
    explicit Registry(std::string root);

    // The definition called `name` (case-insensitive); nullptr and `error`
    // set when there is no such file or it does not load.
    std::shared_ptr<const Definition> find(const std::string& name,
                                           std::string* error = nullptr) const;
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
