/*
 * Parses an EXECUTE or EXEC call into a procedure name and a list of literal Values. The parse is
 * one forward pass of a cursor over the text. Reader holds the text and a position. read() takes,
 * in order, the keyword, a dotted name, an optional parenthesised argument list, an optional ';',
 * and then requires the end of the text. Each helper moves pos_ on past what it reads, and fail()
 * reports the cursor's position. parseProcedureCall uses a fresh Reader for each call.
 */
#include "host/db/procedure_call.h"

#include <charconv>

#include "host/db/sql_text.h"

namespace host::db {

namespace {

class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    Result<ProcedureCall> read() {
        ProcedureCall call;
        skipSpace();
        // identifier() reads a whole word, so "EXECUTEX" fails the check, while "exec" matches in
        // any case.
        const std::string_view keyword = identifier();
        if (!sql::equalsIgnoreCase(keyword, "EXECUTE") && !sql::equalsIgnoreCase(keyword, "EXEC"))
            return fail("expected EXECUTE");
        skipSpace();
        // name or schema.name
        for (;;) {
            const std::string_view part = identifier();
            if (part.empty()) return fail("expected a procedure name");
            call.name.append(part);
            if (!at('.')) break;
            call.name += '.';
            ++pos_;
        }
        skipSpace();
        // With a '(' the arguments end at ')'; without one they end at ';' or the end of the text.
        const bool parenthesised = at('(');
        if (parenthesised) {
            ++pos_;
            skipSpace();
        }
        // An empty list is allowed: "EXEC p" and "EXEC p()" both give no arguments.
        if (!atEnd(parenthesised)) {
            for (;;) {
                skipSpace();
                Result<Value> v = literal();
                if (!v) return v.status();
                call.args.push_back(std::move(v).value());
                skipSpace();
                if (at(',')) {
                    ++pos_;
                    continue;
                }
                // A trailing comma never gets here: the loop goes round again and literal() fails
                // on the ')' or the end.
                if (atEnd(parenthesised)) break;
                return fail("expected ',' between arguments");
            }
        }
        // The loop leaves only through atEnd(true), so pos_ stands on the ')' here.
        if (parenthesised) ++pos_;  // ')'
        skipSpace();
        if (at(';')) ++pos_;
        skipSpace();
        // Anything after the optional ';', such as a second statement, is refused.
        if (pos_ != s_.size()) return fail("unexpected text after the arguments");
        return call;
    }

  private:
    [[nodiscard]] Status fail(const std::string& what) const {
        // Positions are reported from 1: a failure at pos_ 0 reads "at position 1".
        return Status::failure(what + " at position " + std::to_string(pos_ + 1));
    }

    [[nodiscard]] bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

    // atEnd() skips blanks as it checks, so callers find pos_ already past them.
    bool atEnd(bool parenthesised) {
        skipSpace();
        if (parenthesised) return at(')');
        return pos_ == s_.size() || at(';');
    }

    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }

    // A word starts with a letter, '_' or a byte of 0x80 or more, and may have digits after that.
    // On any other first character it returns an empty view and leaves pos_ where it was.
    std::string_view identifier() {
        const size_t start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                                static_cast<unsigned char>(c) >= 0x80;
            const bool digit = c >= '0' && c <= '9';
            if (!letter && !(digit && pos_ > start)) break;
            ++pos_;
        }
        return s_.substr(start, pos_ - start);
    }

    Result<Value> literal() {
        // Inside quotes a doubled quote stands for one quote: 'it''s' gives it's. Running out of
        // text before the closing quote fails.
        if (at('\'')) {
            std::string text;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) return fail("unterminated quoted text");
                const char c = s_[pos_++];
                if (c != '\'') {
                    text += c;
                } else if (at('\'')) {
                    text += '\'';
                    ++pos_;
                } else {
                    break;
                }
            }
            return Value(std::move(text));
        }
        const size_t start = pos_;
        const std::string_view word = identifier();
        // A bare word other than NULL is refused, and pos_ is put back so the failure points at
        // the word's start.
        if (!word.empty()) {
            if (sql::equalsIgnoreCase(word, "NULL")) return Value();
            pos_ = start;
            return fail("expected a quoted text, a number or NULL");
        }
        // A number: sign, digits, point, exponent.
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            const bool sign = (c == '+' || c == '-') &&
                              (pos_ == start || s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E');
            if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || sign)) break;
            ++pos_;
        }
        const std::string_view number = s_.substr(start, pos_ - start);
        int64_t whole = 0;
        // A leading '+' is skipped because std::from_chars does not accept one for integers.
        const char* first = number.data() + (!number.empty() && number[0] == '+' ? 1 : 0);
        const char* last = number.data() + number.size();
        auto [ptr, ec] = std::from_chars(first, last, whole);
        // Only text that is entirely a 64-bit integer becomes an integer Value. For "1.5"
        // from_chars stops at the '.', and too large a number reports out of range; both go on to
        // Decimal::parse.
        if (!number.empty() && ec == std::errc() && ptr == last) return Value(whole);
        if (auto d = Decimal::parse(number); d && !number.empty()) return Value(*d);
        pos_ = start;
        return fail("expected a quoted text, a number or NULL");
    }

    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

// Each call gets its own Reader starting at position 0, so no state is shared between calls.
Result<ProcedureCall> parseProcedureCall(std::string_view text) {
    return Reader(text).read();
}

}  // namespace host::db
