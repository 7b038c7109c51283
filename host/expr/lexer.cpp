#include "host/expr/lexer.h"

#include "host/value/ascii.h"

namespace host::expr {

namespace {

bool isNameStart(unsigned char c) {
    // Any byte of 0x80 or above may start or continue a name, so UTF-8 letters pass through whole.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    // Digits, $ and # may follow the first character but cannot start a name.
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

class Lexer {
  public:
    Lexer(std::string_view text, std::vector<Token>& out) : s_(text), out_(out) {}

    // The first lexical error ("col N: ..."); "" while there is none.
    [[nodiscard]] const std::string& error() const { return error_; }

    bool run() {
        while (true) {
            skipBlanksAndComments();
            // An unterminated comment sets failed_, so this check must come before reading on.
            if (failed_) return false;
            if (i_ >= s_.size()) break;
            const int col = column();
            const char c = s_[i_];
            // A dot starts a number only when a digit follows, so ".5" is a number while a lone
            // "." falls to symbol() and is rejected.
            if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) {
                number(col);
            } else if (c == '\'' || c == '"') {
                if (!string(col)) return false;
            } else if (isNameStart(static_cast<unsigned char>(c))) {
                size_t start = i_;
                while (i_ < s_.size() && isNameChar(static_cast<unsigned char>(s_[i_]))) ++i_;
                push(TokenKind::Name, std::string(s_.substr(start, i_ - start)), col);
            } else if (!symbol(col)) {
                return fail(col, std::string("unexpected character '") + c + "'");
            }
        }
        // The End token's column is one past the last character.
        push(TokenKind::End, "", column());
        return true;
    }

  private:
    // Column of byte offset i_, counting UTF-8 code points.
    int column() {
        // Counting resumes from the last position asked for, so each byte is visited once over the
        // run; this relies on i_ never moving back. Bytes of the form 10xxxxxx continue a UTF-8
        // character and are not counted: "é" is two bytes but one column.
        while (colAt_ < i_) {
            if ((static_cast<unsigned char>(s_[colAt_]) & 0xC0) != 0x80) ++col_;
            ++colAt_;
        }
        return col_ + 1;
    }

    void push(TokenKind kind, std::string text, int col) {
        out_.push_back(Token{kind, std::move(text), col});
    }

    // Returns false so callers can write return fail(...).
    bool fail(int col, const std::string& message) {
        failed_ = true;
        error_ = "col " + std::to_string(col) + ": " + message;
        return false;
    }

    void skipBlanksAndComments() {
        while (i_ < s_.size()) {
            if (isBlank(s_[i_])) {
                ++i_;
            } else if (s_.compare(i_, 2, "/*") == 0) {
                const int col = column();
                size_t end = s_.find("*/", i_ + 2);
                if (end == std::string_view::npos) {
                    fail(col, "unterminated comment");
                    return;
                }
                i_ = end + 2;
            } else {
                return;
            }
        }
    }

    void number(int col) {
        size_t start = i_;
        while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
        // "5." and "5.25" are both read; a second dot ends the number, so "1.2.3" gives 1.2 and
        // then .3.
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
        }
        // Exponent: 1.5e3, 2E-2 (only when digits follow, so "1e" stays a number and a name).
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            size_t j = i_ + 1;
            // The look-ahead uses j so that, without exponent digits, i_ stays before the "e".
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            if (j < s_.size() && isDigit(s_[j])) {
                i_ = j;
                while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
            }
        }
        push(TokenKind::Number, std::string(s_.substr(start, i_ - start)), col);
    }

    // '...' or "...": the tilde takes the next character literally (~n, ~t, ~r
    // give a line feed, tab, carriage return); a doubled quote stands for one.
    bool string(int col) {
        // Errors report the column of the opening quote.
        const char quote = s_[i_++];
        std::string value;
        while (true) {
            if (i_ >= s_.size()) return fail(col, "unterminated string");
            const char c = s_[i_];
            if (c == '~') {
                if (i_ + 1 >= s_.size()) return fail(col, "unterminated string");
                const char n = s_[i_ + 1];
                switch (n) {
                    case 'n':
                        value += '\n';
                        break;
                    case 't':
                        value += '\t';
                        break;
                    case 'r':
                        value += '\r';
                        break;
                    default:
                        // Any other character after the tilde is kept as it is, so ~' or ~~ give a
                        // quote or tilde without ending the string.
                        value += n;
                        break;
                }
                i_ += 2;
            } else if (c == quote) {
                // A doubled quote inside the string is one quote: 'it''s' reads as it's.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
                    value += quote;
                    i_ += 2;
                } else {
                    ++i_;
                    break;
                }
            } else {
                // Bytes are copied raw, so UTF-8 inside strings is kept unchanged.
                value += c;
                ++i_;
            }
        }
        push(TokenKind::String, std::move(value), col);
        return true;
    }

    bool symbol(int col) {
        // Two-character operators are tried first so "<=" is not split into "<" and "=".
        static constexpr std::string_view two[] = {"<>", "!=", "<=", ">="};
        for (std::string_view t : two) {
            // compare clamps at the text's end, so a final single character cannot match a
            // two-character operator.
            if (s_.compare(i_, 2, t) == 0) {
                i_ += 2;
                push(TokenKind::Symbol, std::string(t), col);
                return true;
            }
        }
        static constexpr std::string_view one = "()+-*/^=<>,";
        if (one.find(s_[i_]) != std::string_view::npos) {
            push(TokenKind::Symbol, std::string(1, s_[i_]), col);
            ++i_;
            return true;
        }
        return false;
    }

    std::string_view s_;
    std::vector<Token>& out_;
    std::string error_;
    size_t i_ = 0;
    // colAt_ and col_ record how far column() has counted, so it never rescans from the start.
    size_t colAt_ = 0;
    int col_ = 0;
    bool failed_ = false;
};

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    Lexer lexer(text, tokens);
    // The failure carries the lexer's "col N: ..." message.
    if (!lexer.run()) return Status::failure(lexer.error());
    return tokens;
}

bool sameName(std::string_view name, std::string_view lowerKeyword) {
    // Only ASCII A-Z in name are folded; bytes above 0x7F must match exactly.
    if (name.size() != lowerKeyword.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerKeyword[i]) return false;
    }
    return true;
}

std::string lowerAscii(std::string_view text) {
    return asciiLower(text);
}

}  // namespace host::expr
