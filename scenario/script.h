#pragma once
// A scenario file read into steps: one command per line, with the lines of
// an `sql` or `query` block attached to the command that opens it. Reading
// checks every command name, its number of words and its block, so a file
// with a mistake is reported whole before anything runs.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/value/status.h"
#include "scenario/tokens.h"

namespace scenario {

struct CommandShape;

struct Step {
    std::string file;  // the file the line is in (an included file's path for its lines)
    int line = 0;
    const CommandShape* shape = nullptr;
    TokenizedLine words;  // the whole line
    size_t first = 0;     // index of the first argument word
    // Lines of the block (sql text, expected rows), with their line numbers;
    // the closing `end` not included.
    std::vector<std::pair<int, std::string>> block;
    // The steps of a block of steps (`respond`, `on yield`), run later.
    std::vector<Step> steps;

    [[nodiscard]] size_t argCount() const { return words.tokens.size() - first; }
    // Argument `i` (0-based), "" when absent.
    [[nodiscard]] const std::string& arg(size_t i) const;
    [[nodiscard]] bool argQuoted(size_t i) const;
    // Arguments from `i` to the end of the line (see TokenizedLine::rest).
    [[nodiscard]] std::string rest(size_t i) const { return words.rest(first + i); }
    // The command as written, for reports.
    [[nodiscard]] std::string text() const { return std::string(trim(words.raw)); }
};

struct ParseError {
    std::string file;
    int line = 0;
    std::string message;
};

struct Script {
    std::string name;  // file name, used in reports
    std::vector<Step> steps;
    std::vector<ParseError> errors;
    int lineCount = 0;
};

// The text of the file at `path`; the failure says why it cannot be read.
using FileReader = std::function<host::Result<std::string>(const std::string& path)>;

// Reads the scenario. A line `include FILE` puts the steps of FILE (a path
// relative to the folder of the including file, absolute paths and `..`
// refused) in its place; `read` reads it (none: includes are an error). An
// include that cannot be read, leaves the folder, or includes itself again,
// is a reading error of its line.
Script parseScript(std::string_view text, std::string name, const FileReader& read = {});

// `path` taken from the folder of the file `from`; absolute paths stay.
std::string pathBeside(const std::string& from, const std::string& path);

}  // namespace scenario
