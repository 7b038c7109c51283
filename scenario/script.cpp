#include "scenario/script.h"

#include <algorithm>
#include <filesystem>

#include "scenario/commands.h"

namespace scenario {

namespace {
const std::string kEmpty;

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

bool isCommentOrBlank(std::string_view line) {
    std::string_view t = trim(line);
    return t.empty() || t.front() == '#';
}
}  // namespace

const std::string& Step::arg(size_t i) const {
    return first + i < words.tokens.size() ? words.tokens[first + i].text : kEmpty;
}

bool Step::argQuoted(size_t i) const {
    return first + i < words.tokens.size() && words.tokens[first + i].quoted;
}

std::string pathBeside(const std::string& from, const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    if (p.is_absolute() || from.empty()) return path;
    return (fs::path(from).parent_path() / p).lexically_normal().string();
}

namespace {

// Deeper includes than this are taken for a loop the path names hide.
constexpr size_t kMaxIncludeDepth = 16;

// An included file stays inside the folder of the file that includes it or
// below: no absolute path and no `..`, so a scenario folder carries all it
// runs and cannot reach into the rest of the disk. "" when `written` is fine.
std::string includeRefusal(const std::string& written) {
    const std::filesystem::path p(written);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return "include takes a path inside the scenario folder, not the absolute path " + written;
    for (const auto& part : p)
        if (part == "..")
            return "include takes a path inside the scenario folder, without '..': " + written;
    return {};
}

void parseInto(std::string_view text, const std::string& name, const FileReader& read,
               std::vector<std::string>& including, Script& script, std::vector<Step>& out);

// Reads lines from `i` on into `out` until the end of the lines or, when
// `nested`, a line `end` (left at `i`; true when it was found).
bool parseLines(const std::vector<std::string_view>& lines, size_t& i, const std::string& name,
                const FileReader& read, std::vector<std::string>& including, Script& script,
                std::vector<Step>& out, bool nested) {
    for (; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (isCommentOrBlank(lines[i])) continue;
        if (nested && equalsNoCase(trim(lines[i]), "end")) return true;
        Step step;
        step.file = name;
        step.line = lineNo;
        std::string error;
        if (!tokenize(lines[i], step.words, &error)) {
            script.errors.push_back({name, lineNo, error});
            continue;
        }
        if (!step.words.tokens.front().quoted &&
            equalsNoCase(step.words.tokens.front().text, "include")) {
            if (step.words.tokens.size() < 2) {
                script.errors.push_back(
                    {name, lineNo, "wrong number of words; usage: include FILE"});
                continue;
            }
            const std::string written = step.words.rest(1);
            if (const std::string refusal = includeRefusal(written); !refusal.empty()) {
                script.errors.push_back({name, lineNo, refusal});
                continue;
            }
            const std::string path = pathBeside(name, written);
            const std::string normal = std::filesystem::path(path).lexically_normal().string();
            std::string included;
            if (std::find(including.begin(), including.end(), normal) != including.end() ||
                including.size() >= kMaxIncludeDepth) {
                script.errors.push_back({name, lineNo, "the file " + path + " includes itself"});
            } else if (!read) {
                script.errors.push_back({name, lineNo, "files cannot be included here"});
            } else if (!read(path, included, error)) {
                script.errors.push_back({name, lineNo, "cannot include " + path + ": " + error});
            } else {
                parseInto(included, path, read, including, script, out);
            }
            continue;
        }
        std::vector<std::string> firstWords;
        for (size_t w = 0; w < step.words.tokens.size() && w < 3; ++w)
            if (!step.words.tokens[w].quoted)
                firstWords.push_back(step.words.tokens[w].text);
            else
                break;
        size_t nameWords = 0;
        step.shape = findCommand(firstWords, &nameWords);
        if (!step.shape) {
            const std::string word = step.words.tokens.front().text;
            script.errors.push_back({name, lineNo,
                                     equalsNoCase(word, "end") ? "'end' without an open block"
                                                               : "unknown command '" + word + "'"});
            continue;
        }
        step.first = nameWords;
        const int args = static_cast<int>(step.argCount());
        const bool wrongCount =
            args < step.shape->minArgs || (step.shape->maxArgs >= 0 && args > step.shape->maxArgs);
        if (wrongCount)
            script.errors.push_back(
                {name, lineNo, "wrong number of words; usage: " + std::string(step.shape->usage)});
        if (step.shape->block == Block::Steps) {
            // The steps of the block are read even when its line is wrong, so
            // that its `end` does not end anything else.
            ++i;
            if (!parseLines(lines, i, name, read, including, script, step.steps, true)) {
                script.errors.push_back({name, lineNo,
                                         "'" + std::string(step.shape->name) +
                                             "' block is not closed by a line 'end'"});
                continue;
            }
        } else if (step.shape->block != Block::None) {
            bool closed = false;
            for (++i; i < lines.size(); ++i) {
                std::string_view t = trim(lines[i]);
                if (equalsNoCase(t, "end")) {
                    closed = true;
                    break;
                }
                // Comments and blank lines are left out of expected rows; SQL
                // keeps its own comments.
                if (step.shape->block == Block::Rows && isCommentOrBlank(lines[i])) continue;
                step.block.emplace_back(static_cast<int>(i) + 1, std::string(lines[i]));
            }
            if (!closed) {
                script.errors.push_back({name, lineNo,
                                         "'" + std::string(step.shape->name) +
                                             "' block is not closed by a line 'end'"});
                continue;
            }
        }
        if (!wrongCount) out.push_back(std::move(step));
    }
    return false;
}

void parseInto(std::string_view text, const std::string& name, const FileReader& read,
               std::vector<std::string>& including, Script& script, std::vector<Step>& out) {
    // A byte-order mark at the start is not part of the first command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<std::string_view> lines = splitLines(text);
    if (including.empty()) script.lineCount = static_cast<int>(lines.size());
    including.push_back(std::filesystem::path(name).lexically_normal().string());
    size_t i = 0;
    parseLines(lines, i, name, read, including, script, out, false);
    including.pop_back();
}

}  // namespace

Script parseScript(std::string_view text, std::string name, const FileReader& read) {
    Script script;
    script.name = std::move(name);
    std::vector<std::string> including;
    parseInto(text, script.name, read, including, script, script.steps);
    return script;
}

}  // namespace scenario
