#pragma once
// Reads data view definitions from YAML text (format: docs/dataview-format.md).
// Errors name the file and the line: "views/stockcheck/x.yaml:12: unknown key 'colour'".

#include <memory>
#include <string>

#include "host/dataview/definition.h"
#include "host/value/status.h"

namespace host::dataview {

// Parses one definition. `source` names the text in messages (usually its
// path); the failure reads "source:line: what is wrong".
Result<std::shared_ptr<const Definition>> loadDefinition(const std::string& text,
                                                         const std::string& source);
Result<std::shared_ptr<const Definition>> loadDefinitionFile(const std::string& path);

}  // namespace host::dataview
