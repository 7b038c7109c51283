// ScopeExit runs its work when the scope ends by any road: the closing brace,
// a return, an exception passing through; released, it runs nothing.
#include "host/value/scope_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using host::countedLevel;
using host::ScopeExit;

// Appends "x" to `trace` while the scope of the step ends; throws when told.
int step(std::string& trace, bool fail) {
    const ScopeExit ended([&] { trace += "x"; });
    trace += "s";
    if (fail) throw std::runtime_error("failed");
    return 1;
}

TEST(ScopeExit, RunsAtTheEndOfTheScopeAndWhileAnExceptionPasses) {
    std::string trace;
    EXPECT_EQ(step(trace, false), 1);
    EXPECT_EQ(trace, "sx");
    EXPECT_THROW(step(trace, true), std::runtime_error);
    EXPECT_EQ(trace, "sxsx");
}

TEST(ScopeExit, ReleasedItRunsNothingButUndoesWhatFailedBeforeTheRelease) {
    auto attempt = [](int& undone, bool fail) {
        ScopeExit undo([&] { ++undone; });
        if (fail) throw std::runtime_error("failed");
        undo.release();
    };
    int undone = 0;
    attempt(undone, false);
    EXPECT_EQ(undone, 0);
    EXPECT_THROW(attempt(undone, true), std::runtime_error);
    EXPECT_EQ(undone, 1);
}

// Nested levels count up and back down, also when the innermost throws.
TEST(ScopeExit, ACountedLevelComesBackDown) {
    int depth = 0;
    auto nest = [&](auto& self, int levels) -> void {
        const auto level = countedLevel(depth);
        EXPECT_EQ(depth, 4 - levels);
        if (levels == 1) throw std::runtime_error("deepest");
        self(self, levels - 1);
    };
    EXPECT_THROW(nest(nest, 3), std::runtime_error);
    EXPECT_EQ(depth, 0);
    {
        const auto level = countedLevel(depth);
        EXPECT_EQ(depth, 1);
    }
    EXPECT_EQ(depth, 0);
}

}  // namespace
