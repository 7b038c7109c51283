#include "scenario/script.h"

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

Script parseScript(std::string_view text, std::string name) {
    Script script;
    script.name = std::move(name);
    // A byte-order mark at the start is not part of the first command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<std::string_view> lines = splitLines(text);
    script.lineCount = static_cast<int>(lines.size());

    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (isCommentOrBlank(lines[i])) continue;
        Step step;
        step.line = lineNo;
        std::string error;
        if (!tokenize(lines[i], step.words, &error)) {
            script.errors.push_back({lineNo, error});
            continue;
        }
        std::vector<std::string> firstWords;
        for (size_t w = 0; w < step.words.tokens.size() && w < 3; ++w)
            if (!step.words.tokens[w].quoted) firstWords.push_back(step.words.tokens[w].text);
            else break;
        size_t nameWords = 0;
        step.shape = findCommand(firstWords, &nameWords);
        if (!step.shape) {
            const std::string word = step.words.tokens.front().text;
            script.errors.push_back({lineNo, equalsNoCase(word, "end") ? "'end' without an open sql or query block"
                                                                       : "unknown command '" + word + "'"});
            continue;
        }
        step.first = nameWords;
        const int args = static_cast<int>(step.argCount());
        if (args < step.shape->minArgs || (step.shape->maxArgs >= 0 && args > step.shape->maxArgs)) {
            script.errors.push_back({lineNo, "wrong number of words; usage: " + std::string(step.shape->usage)});
            continue;
        }
        if (step.shape->block != Block::None) {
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
                script.errors.push_back({lineNo, "'" + std::string(step.shape->name) +
                                                     "' block is not closed by a line 'end'"});
                continue;
            }
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace scenario
