#pragma once
// Makes chosen statements fail, so tests can show that a failed write leaves
// nothing partial behind. Off unless a test arms it.

#include <cstdint>
#include <string>
#include <string_view>

namespace host::db {

class FaultInjector {
public:
    // The n-th statement from now (1 = the next one) fails; 0 disarms.
    void failNthStatement(int n);
    // Every write (INSERT / UPDATE / DELETE) naming `table` fails ("" disarms).
    void failWritesTo(std::string table);
    void clear();
    bool armed() const { return countdown_ > 0 || !table_.empty(); }
    // Called before each statement; true when this one must fail.
    bool shouldFail(std::string_view sql);
    int failuresInjected() const { return injected_; }

    static constexpr int64_t kInjectedCode = 9999;
    static constexpr const char* kInjectedText = "injected fault";

private:
    int countdown_ = 0;
    std::string table_;
    int injected_ = 0;
};

}  // namespace host::db
