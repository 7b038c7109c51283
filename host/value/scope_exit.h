#pragma once
// Work that must run when a scope ends, however it ends: at the closing
// brace, at a return, or while an exception passes through. Instead of a
// local struct with a destructor, or a catch block that resets a flag and
// rethrows, write what ends the scope next to what starts it:
//
//   busy_ = true;
//   const ScopeExit idle([&] { busy_ = false; });
//
// release() drops the work, for what is to be undone only when the scope
// does not get to its end (a step that succeeded keeps its result). The work
// must not throw: it runs in a destructor, which is noexcept.

#include <utility>

namespace host {

template <class Work>
class [[nodiscard]] ScopeExit {
  public:
    explicit ScopeExit(Work work) : work_(std::move(work)) {}
    ~ScopeExit() {
        if (armed_) work_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ScopeExit(ScopeExit&&) = delete;
    ScopeExit& operator=(ScopeExit&&) = delete;

    // The work does not run when the scope ends.
    void release() { armed_ = false; }

  private:
    Work work_;
    bool armed_ = true;
};

// Counts one level in `depth` for as long as the scope lasts.
[[nodiscard]] inline auto countedLevel(int& depth) {
    ++depth;
    return ScopeExit([&depth] { --depth; });
}

}  // namespace host
