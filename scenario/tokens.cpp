/*
 * Splits scenario lines into words, resolves backslash escapes and trims blanks. tokenize keeps
 * the raw line and each word's start offset, so TokenizedLine::rest can return an argument
 * unsplit, with its own spacing. unescape applies the same escape table to texts that were not
 * read as quoted words.
 */
#include "scenario/tokens.h"

#include "host/value/ascii.h"

namespace scenario {

namespace {
// '\r' and '\n' count as blanks, so a line read with a CRLF ending loses them in trim and never
// ends a word with them.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Maps the character after a backslash to what it stands for; any other character is refused. The
// '|' entry lets escaped cell separators pass through unescape.
bool escaped(char c, char& out) {
    switch (c) {
        case 'n':
            out = '\n';
            return true;
        case 't':
            out = '\t';
            return true;
        case 'r':
            out = '\r';
            return true;
        case '"':
            out = '"';
            return true;
        case '\\':
            out = '\\';
            return true;
        case '|':
            out = '|';
            return true;
        default:
            return false;
    }
}
}  // namespace

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    return host::asciiLower(text);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return host::equalsNoCase(a, b);
}

// A lone quoted last word comes back already unescaped and without quotes. In every other case the
// raw text is sliced from the word's start offset, so quotes and escapes stay as written and inner
// spacing is kept: for `echo a   b`, rest(1) is "a   b".
std::string TokenizedLine::rest(size_t index) const {
    if (index >= tokens.size()) return {};
    if (index + 1 == tokens.size() && tokens[index].quoted) return tokens[index].text;
    return std::string(trim(std::string_view(raw).substr(tokens[index].begin)));
}

host::Result<std::string> unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        char c = 0;
        // A backslash must be followed by a character to escape.
        if (i + 1 >= text.size()) return host::Status::failure("a backslash ends the text");
        if (!escaped(text[i + 1], c))
            return host::Status::failure(std::string("unknown escape \\") + text[i + 1]);
        out += c;
        // Skips the escaped character just consumed.
        ++i;
    }
    return out;
}

// A double quote opens quoted text only at the start of a word; inside an unquoted word it is an
// ordinary character.
host::Result<TokenizedLine> tokenize(std::string_view line) {
    TokenizedLine out;
    out.raw = std::string(line);
    size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        Token token;
        token.begin = i;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\') {
                    char e = 0;
                    if (i + 1 >= line.size())
                        return host::Status::failure("a backslash ends the line");
                    if (!escaped(line[i + 1], e))
                        return host::Status::failure(std::string("unknown escape \\") +
                                                     line[i + 1]);
                    token.text += e;
                    i += 2;
                    continue;
                }
                token.text += c;
                ++i;
            }
            if (!closed) return host::Status::failure("unterminated quoted text");
            // Refuses `"a"b`, so a quoted word always ends at a blank or at the end of the line.
            if (i < line.size() && !isBlank(line[i]))
                return host::Status::failure("a quoted text must be followed by a blank");
        } else {
            while (i < line.size() && !isBlank(line[i])) token.text += line[i++];
        }
        out.tokens.push_back(std::move(token));
    }
    return out;
}

}  // namespace scenario
