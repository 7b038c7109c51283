#pragma once
// Reads data view definitions from YAML text (format: docs/dataview-format.md).
// Errors name the file and the line: "views/stockcheck/x.yaml:12: unknown key 'colour'".

#include <memory>
#include <string>

#include "host/dataview/definition.h"

namespace host::dataview {

// Parses one definition. `source` names the text in messages (usually its
// path). On error returns nullptr and sets `error`.
std::shared_ptr<const Definition> loadDefinitionText(const std::string& text,
                                                     const std::string& source, std::string* error);
std::shared_ptr<const Definition> loadDefinitionFile(const std::string& path, std::string* error);

}  // namespace host::dataview
