/*
 * Tracks how far this object is in the gate, so only a step up (out to shared, or shared to alone)
 * takes the lock byte anew.
 */
#include "host/db/sqlite/start_gate.h"

#include <fcntl.h>

#include "host/db/sqlite/file_locks.h"

namespace host::db {

bool StartGate::enter(int fd, bool alone, int timeoutMs) {
    if (fd < 0) return true;
    // Being alone already covers a request to enter shared.
    if (state_ == State::Alone || (state_ == State::Shared && !alone)) return true;
    if (file_locks::waitForLock(fd, file_locks::kGateByte, alone ? F_WRLCK : F_RDLCK, timeoutMs) !=
        0)
        return false;
    fd_ = fd;
    state_ = alone ? State::Alone : State::Shared;
    return true;
}

void StartGate::leave() {
    if (state_ == State::Out) return;
    file_locks::setLock(fd_, file_locks::kGateByte, F_UNLCK);
    state_ = State::Out;
    fd_ = -1;
}

}  // namespace host::db
