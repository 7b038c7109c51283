#pragma once
// A scenario file read into steps: one command per line, with the lines of
// an `sql` or `query` block attached to the command that opens it. Reading
// checks every command name, its number of words and its block, so a file
// with a mistake is reported whole before anything runs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scenario/tokens.h"

namespace scenario {

struct CommandShape;

struct Step {
    int line = 0;
    const CommandShape* shape = nullptr;
    TokenizedLine words;  // the whole line
    size_t first = 0;     // index of the first argument word
    // Lines of the block (sql text, expected rows), with their line numbers;
    // the closing `end` not included.
    std::vector<std::pair<int, std::string>> block;

    size_t argCount() const { return words.tokens.size() - first; }
    // Argument `i` (0-based), "" when absent.
    const std::string& arg(size_t i) const;
    bool argQuoted(size_t i) const;
    // Arguments from `i` to the end of the line (see TokenizedLine::rest).
    std::string rest(size_t i) const { return words.rest(first + i); }
    // The command as written, for reports.
    std::string text() const { return std::string(trim(words.raw)); }
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string name;  // file name, used in reports
    std::vector<Step> steps;
    std::vector<ParseError> errors;
    int lineCount = 0;
};

Script parseScript(std::string_view text, std::string name);

}  // namespace scenario
