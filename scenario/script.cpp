#include "scenario/script.h"

#include <algorithm>
#include <filesystem>

#include "scenario/commands.h"
#include "scenario/folder_bounds.h"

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

// Reads the lines of one file (and, through includes, of the files it
// includes) into steps, collecting every reading error in the script.
class LineReader {
  public:
    LineReader(const FileReader& read, Script& script) : read_(read), script_(script) {}

    // Reads `text`, the file `name`, into `out`.
    void readFile(std::string_view text, const std::string& name, std::vector<Step>& out) {
        // A byte-order mark at the start is not part of the first command.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        const std::vector<std::string_view> lines = splitLines(text);
        if (including_.empty()) script_.lineCount = static_cast<int>(lines.size());
        including_.push_back(std::filesystem::path(name).lexically_normal().string());
        size_t i = 0;
        readLines(lines, i, name, out, false);
        including_.pop_back();
    }

  private:
    // Reads lines from `i` on into `out` until the end of the lines or, when
    // `nested`, a line `end` (left at `i`; true when it was found).
    bool readLines(const std::vector<std::string_view>& lines, size_t& i, const std::string& name,
                   std::vector<Step>& out, bool nested) {
        for (; i < lines.size(); ++i) {
            const int lineNo = static_cast<int>(i) + 1;
            if (isCommentOrBlank(lines[i])) continue;
            if (nested && equalsNoCase(trim(lines[i]), "end")) return true;
            auto words = tokenize(lines[i]);
            if (!words) {
                fail(name, lineNo, words.message());
                continue;
            }
            Step step;
            step.file = name;
            step.line = lineNo;
            step.words = std::move(words).value();
            if (isInclude(step)) {
                include(step, out);
                continue;
            }
            if (!findShape(step)) continue;
            const bool wrongCount = !argCountFits(step);
            if (wrongCount)
                fail(name, lineNo,
                     "wrong number of words; usage: " + std::string(step.shape->usage));
            if (!readBlock(lines, i, step)) {
                fail(name, lineNo,
                     "'" + std::string(step.shape->name) + "' block is not closed by a line 'end'");
                continue;
            }
            if (!wrongCount) out.push_back(std::move(step));
        }
        return false;
    }

    void fail(const std::string& file, int line, std::string message) {
        script_.errors.push_back({file, line, std::move(message)});
    }

    static bool isInclude(const Step& step) {
        const Token& first = step.words.tokens.front();
        return !first.quoted && equalsNoCase(first.text, "include");
    }

    // Reads the file an `include` line names into `out` in its place.
    void include(const Step& step, std::vector<Step>& out) {
        if (step.words.tokens.size() < 2) {
            fail(step.file, step.line, "wrong number of words; usage: include FILE");
            return;
        }
        const std::string written = step.words.rest(1);
        if (const std::string refusal = includeRefusal(written); !refusal.empty()) {
            fail(step.file, step.line, refusal);
            return;
        }
        const std::string path = pathBeside(step.file, written);
        // The words stay inside; so must the file they name, links followed.
        const std::string folder = std::filesystem::path(step.file).parent_path().string();
        if (!step.file.empty() && !insideFolder(folder, path)) {
            fail(step.file, step.line,
                 "include takes a path inside the scenario folder; " + written +
                     " leads out of it through a link");
            return;
        }
        const std::string normal = std::filesystem::path(path).lexically_normal().string();
        if (std::find(including_.begin(), including_.end(), normal) != including_.end() ||
            including_.size() >= kMaxIncludeDepth) {
            fail(step.file, step.line, "the file " + path + " includes itself");
            return;
        }
        if (!read_) {
            fail(step.file, step.line, "files cannot be included here");
            return;
        }
        auto included = read_(path);
        if (!included) {
            fail(step.file, step.line, "cannot include " + path + ": " + included.message());
            return;
        }
        readFile(*included, path, out);
    }

    // Sets the step's command from its first unquoted words; false (the
    // error noted) when there is no such command.
    bool findShape(Step& step) {
        std::vector<std::string> firstWords;
        for (size_t w = 0; w < step.words.tokens.size() && w < 3; ++w) {
            if (step.words.tokens[w].quoted) break;
            firstWords.push_back(step.words.tokens[w].text);
        }
        size_t nameWords = 0;
        step.shape = findCommand(firstWords, &nameWords);
        if (!step.shape) {
            const std::string& word = step.words.tokens.front().text;
            fail(step.file, step.line,
                 equalsNoCase(word, "end") ? "'end' without an open block"
                                           : "unknown command '" + word + "'");
            return false;
        }
        step.first = nameWords;
        return true;
    }

    static bool argCountFits(const Step& step) {
        const int args = static_cast<int>(step.argCount());
        return args >= step.shape->minArgs &&
               (step.shape->maxArgs < 0 || args <= step.shape->maxArgs);
    }

    // Reads the block the step opens, if any, from the line after `i` up to
    // its `end` (left at `i`); false when no `end` closes it.
    bool readBlock(const std::vector<std::string_view>& lines, size_t& i, Step& step) {
        if (step.shape->block == Block::None) return true;
        // The steps of the block are read even when its line is wrong, so
        // that its `end` does not end anything else.
        ++i;
        if (step.shape->block == Block::Steps)
            return readLines(lines, i, step.file, step.steps, true);
        for (; i < lines.size(); ++i) {
            if (equalsNoCase(trim(lines[i]), "end")) return true;
            // Comments and blank lines are left out of expected rows; SQL
            // keeps its own comments.
            if (step.shape->block == Block::Rows && isCommentOrBlank(lines[i])) continue;
            step.block.emplace_back(static_cast<int>(i) + 1, std::string(lines[i]));
        }
        return false;
    }

    const FileReader& read_;
    Script& script_;
    std::vector<std::string> including_;  // the files being read, outermost first
};

}  // namespace

Script parseScript(std::string_view text, std::string name, const FileReader& read) {
    Script script;
    script.name = std::move(name);
    LineReader(read, script).readFile(text, script.name, script.steps);
    return script;
}

}  // namespace scenario
