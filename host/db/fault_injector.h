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
    // The n-th statement of a write unit from now fails: only statements that
    // run inside a unit, open one or end it (COMMIT) are counted, so reads
    // before the unit and after its commit are neither counted nor failed.
    void failNthUnitStatement(int n);
    // Every write (INSERT / UPDATE / DELETE) naming `table` fails ("" disarms).
    void failWritesTo(std::string table);
    // Counts every statement from now on (reads, writes, cursor opens,
    // COMMIT; BEGIN and ROLLBACK are not statements of the caller), until
    // clear(): on a server each is a round trip.
    void countStatements();
    [[nodiscard]] int statementsCounted() const { return counted_; }
    // Meanwhile, on a server: the engine's calls that went to the server
    // (each a round trip: a statement prepared, described or run, a BEGIN,
    // a COMMIT, a lock taken, a connection opened anew); none on SQLite.
    [[nodiscard]] int serverCallsCounted() const { return serverCalls_; }
    // For an engine: one call went to the server.
    void serverCall() {
        if (counting_) ++serverCalls_;
    }
    void clear();
    // A test's hook, never a setting of the program: a unit of work on a
    // server begins without the lock that keeps the other workstations'
    // units out (PgEngine::lockUnit), so that a test of a race shows what
    // the lock prevents. Left as it is by clear().
    void leaveUnitLockOut(bool leave) { unitLockLeftOut_ = leave; }
    [[nodiscard]] bool unitLockLeftOut() const { return unitLockLeftOut_; }
    [[nodiscard]] bool armed() const { return countdown_ > 0 || !table_.empty() || counting_; }
    // Called before each statement; true when this one must fail. `inUnit`:
    // the statement runs inside a write unit, opens one or commits it.
    bool shouldFail(std::string_view sql, bool inUnit);
    [[nodiscard]] int failuresInjected() const { return injected_; }
    // The text of the statement failed last ("COMMIT" for a failed commit).
    [[nodiscard]] const std::string& lastFailed() const { return lastFailed_; }

    static constexpr int64_t kInjectedCode = 9999;
    static constexpr const char* kInjectedText = "injected fault";

  private:
    int countdown_ = 0;
    bool unitOnly_ = false;
    std::string table_;
    int injected_ = 0;
    std::string lastFailed_;
    bool counting_ = false;
    int counted_ = 0;
    int serverCalls_ = 0;
    bool unitLockLeftOut_ = false;
};

}  // namespace host::db
