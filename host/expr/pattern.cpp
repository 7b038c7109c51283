/*
 * Wraps one compiled RE2 regular expression as an immutable, shared Pattern. compile signals any
 * refusal (too long, invalid or over the memory bound) only by returning nullptr, so error logging
 * is turned off.
 */
#include "host/expr/pattern.h"

#include <re2/re2.h>

namespace host::expr {

namespace {
// Memory the engine may use for one compiled pattern and its automata.
constexpr int64_t kMaxMemory = 8 << 20;
}  // namespace

Pattern::Pattern(std::unique_ptr<re2::RE2> re) : re_(std::move(re)) {}

Pattern::~Pattern() = default;

std::shared_ptr<const Pattern> Pattern::compile(std::string_view pattern) {
    if (pattern.size() > kMaxPatternBytes) return nullptr;
    re2::RE2::Options options;
    options.set_log_errors(false);
    // Caps the engine at 8 MiB (8 << 20 bytes) for this pattern.
    options.set_max_mem(kMaxMemory);
    auto re = std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!re->ok()) return nullptr;
    return std::shared_ptr<const Pattern>(new Pattern(std::move(re)));
}

// Unanchored: true if the pattern matches anywhere in the subject. Anchors in the pattern can
// still pin the match.
bool Pattern::search(std::string_view subject) const {
    return re2::RE2::PartialMatch(re2::StringPiece(subject.data(), subject.size()), *re_);
}

}  // namespace host::expr
