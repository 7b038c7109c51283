#pragma once
// The regular expressions of match(s, pattern).
//
// Matching runs on RE2, an automaton engine: time grows linearly with the
// subject and no input can exhaust the stack, whatever the pattern ("(a*)*b"
// on any subject, "(a|b)*c" on a very long one). Its syntax is the common
// one (classes, groups, alternation, counted repeats, anchors, \d \w \s);
// back-references and look-around are not supported and make the pattern
// invalid. Texts are UTF-8; "." is one character.

#include <memory>
#include <string_view>

namespace re2 {
class RE2;
}

namespace host::expr {

class Pattern {
  public:
    // Patterns longer than this are refused (as invalid).
    static constexpr size_t kMaxPatternBytes = 4096;

    // nullptr when the pattern is invalid or too large to compile within the
    // engine's memory bound.
    static std::shared_ptr<const Pattern> compile(std::string_view pattern);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // True when the pattern matches somewhere in `subject`.
    [[nodiscard]] bool search(std::string_view subject) const;

  private:
    explicit Pattern(std::unique_ptr<re2::RE2> re);
    std::unique_ptr<re2::RE2> re_;
};

}  // namespace host::expr
