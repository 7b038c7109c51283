#pragma once
// The gate between a workstation opening a database file and one setting
// aside the -wal and -shm at its paths.
//
// SQLite opens the -wal and -shm at the paths when a connection first reads
// the file. A workstation that sets them aside (they belong to a file no
// longer at the path, or to the file as it was before a backup was copied
// over it) first makes sure no other workstation has them open, then moves
// them. A workstation opening the database in between would be left on
// files no one else finds; and two workstations quitting at once would each
// see the other still on them, and neither set them aside. So a start holds
// the gate shared from before its first read until it has taken the files
// as its own, and setting them aside holds it alone from the look that
// finds no one else on them until the connection has closed: a start comes
// either before (and is seen on the files) or after (and finds the files at
// the paths new), and of two workstations quitting the second sees the
// first gone. The gate is one byte of the program's own locks on the
// database file (file_locks.h), held through the connection's descriptor.

namespace host::db {

class StartGate {
  public:
    StartGate() = default;
    ~StartGate() { leave(); }
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    // Enters the gate through descriptor `fd` of the database file, shared
    // (a start) or alone (setting aside; from shared it goes alone once no
    // one else is in), waiting up to `timeoutMs` milliseconds: true once in
    // (or with no descriptor, nothing to keep apart).
    bool enter(int fd, bool alone, int timeoutMs);
    void leave();
    [[nodiscard]] bool alone() const { return state_ == State::Alone; }

  private:
    enum class State { Out, Shared, Alone };
    int fd_ = -1;
    State state_ = State::Out;
};

}  // namespace host::db
