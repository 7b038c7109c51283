#pragma once
// The parts of a data view definition file (docs/dataview-format.md) read
// from their YAML nodes: texts, numbers, flags and name lists, edit styles,
// columns, computed fields, display objects and the crosstab. Each checks
// its node's keys and values; a fault is a LoadError at the node's line.

#include <yaml-cpp/yaml.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/dataview/definition.h"

namespace host::dataview::definition_file {

// A load error at a place in the file.
struct LoadError : std::runtime_error {
    LoadError(const YAML::Node& node, const std::string& what)
        : std::runtime_error(what), line(node.Mark().is_null() ? 0 : node.Mark().line + 1) {}
    LoadError(int atLine, const std::string& what) : std::runtime_error(what), line(atLine) {}
    int line;
};

// The node is a mapping whose keys are all among `allowed`.
void checkKeys(const YAML::Node& map, const char* what, std::initializer_list<const char*> allowed);
std::string scalar(const YAML::Node& node, const char* what);
int integer(const YAML::Node& node, const char* what);
bool boolean(const YAML::Node& node, const char* what);
// visible / protect: true/false or "1"/"0", anything else is an expression.
std::string flagOrExpression(const YAML::Node& node, const char* what);
// A YAML list of names, or a text "a, b, c".
std::vector<std::string> nameList(const YAML::Node& node, const char* what);
std::vector<CodeEntry> codes(const YAML::Node& node);
EditStyle editStyle(const YAML::Node& node);
Column column(const YAML::Node& node);
Computed computed(const YAML::Node& node, const char* band);
DisplayObject displayObject(const YAML::Node& node);
Crosstab crosstab(const YAML::Node& node);
// The node's line in the file, 0 when it has none.
int lineOf(const YAML::Node& node);

}  // namespace host::dataview::definition_file
