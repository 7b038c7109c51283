#include "host/db/sqlite/held_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host/db/sqlite/file_locks.h"

namespace host::db {

namespace {

// What the process keeps of one database file.
struct Held {
    int users = 0;
    bool logsTaken = false;
    std::optional<FileIdentity> wal;
    std::optional<FileIdentity> shm;
    int shmFd = -1;           // a descriptor of the -shm, for asking about its locks
    std::vector<int> unused;  // descriptors of the database file no one uses now
};

using Key = std::pair<uint64_t, uint64_t>;

// Never destroyed: a connection kept in an object of static duration (made
// before the first file was held) closes after the statics made later are
// gone, and its writer lock still gives its descriptors back here. The
// process's end closes what is held.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<Key, Held>& registry() {
    static auto* r = new std::map<Key, Held>;
    return *r;
}

Key keyOf(const FileIdentity& file) {
    return {file.device(), file.inode()};
}

bool sameFile(int fd, const Key& key) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == key.first &&
           static_cast<uint64_t>(st.st_ino) == key.second;
}

// Whether a process other than this one holds a lock on byte `offset` of
// the file of `fd`: true also when it cannot be told.
bool lockedElsewhere(int fd, off_t offset) {
    if (fd < 0) return true;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    if (::fcntl(fd, F_GETLK, &fl) != 0) return true;
    return fl.l_type != F_UNLCK;
}

// The bytes of the -shm SQLite locks (its unix VFS): the checkpointer's
// lock, and the byte every connection with the index open holds.
constexpr off_t kCheckpointLock = 121;
constexpr off_t kIndexInUse = 128;

// The byte of the -shm that says a workstation has it open for database
// file `key`.
int64_t ownerByte(const Key& key) {
    uint64_t h = key.first * 0x9E3779B97F4A7C15ULL ^ key.second;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return file_locks::kOwnerBase +
           static_cast<int64_t>(h % static_cast<uint64_t>(file_locks::kOwnerSpan));
}

// The key of the database file whose connection in this process holds the
// -shm with device and inode `shm` (its kept descriptor in `fd`); nullopt
// when no connection of the process has it open.
std::optional<Key> holderOfIndex(const Key& shm, int& fd) {
    for (const auto& [key, held] : registry()) {
        if (held.shm && held.shm->device() == shm.first && held.shm->inode() == shm.second) {
            fd = held.shmFd;
            return key;
        }
    }
    return std::nullopt;
}

std::optional<Key> keyAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Key{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

void HeldFiles::join(const FileIdentity& main) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    ++registry()[keyOf(main)].users;
}

void HeldFiles::leave(const FileIdentity& main) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(keyOf(main));
    if (it == registry().end() || --it->second.users > 0) return;
    // The last connection of the process to the file has closed: no lock of
    // the process on it or its index is left to drop.
    for (const int fd : it->second.unused) ::close(fd);
    if (it->second.shmFd >= 0) ::close(it->second.shmFd);
    registry().erase(it);
}

HeldFiles::Logs HeldFiles::takeLogs(const FileIdentity& main, const std::string& walPath,
                                    const std::string& shmPath) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    Held& held = registry()[keyOf(main)];
    if (!held.logsTaken) {
        held.logsTaken = true;
        held.wal = FileIdentity::of(walPath);
        // The identity of the index is that of the descriptor kept for it.
        held.shmFd = ::open(shmPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (held.shmFd >= 0 && ::fstat(held.shmFd, &st) == 0)
            held.shm = FileIdentity::at(shmPath, static_cast<uint64_t>(st.st_dev),
                                        static_cast<uint64_t>(st.st_ino));
        // Which file the process has the index open for.
        file_locks::setLock(held.shmFd, ownerByte(keyOf(main)), F_RDLCK);
    }
    return {held.wal, held.shm};
}

int HeldFiles::descriptor(const FileIdentity& main) {
    const Key key = keyOf(main);
    {
        const std::lock_guard<std::mutex> lock(registryMutex());
        Held& held = registry()[key];
        if (!held.unused.empty()) {
            const int fd = held.unused.back();
            held.unused.pop_back();
            return fd;
        }
    }
    const int fd = ::open(main.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || sameFile(fd, key)) return fd;
    // Another file stands at the path already: its descriptor waits with
    // that file's, or is closed when no connection of the process has it.
    struct stat st {};
    ::fstat(fd, &st);
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto other =
        registry().find({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    if (other != registry().end())
        other->second.unused.push_back(fd);
    else
        ::close(fd);
    return -1;
}

void HeldFiles::giveBack(const FileIdentity& main, int fd) {
    if (fd < 0) return;
    const std::lock_guard<std::mutex> lock(registryMutex());
    registry()[keyOf(main)].unused.push_back(fd);
}

bool HeldFiles::indexUsedElsewhere(const FileIdentity& main) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(keyOf(main));
    return it == registry().end() || lockedElsewhere(it->second.shmFd, kIndexInUse);
}

bool HeldFiles::checkpointElsewhere(const FileIdentity& main) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(keyOf(main));
    return it == registry().end() || lockedElsewhere(it->second.shmFd, kCheckpointLock);
}

int HeldFiles::users(const FileIdentity& main) {
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(keyOf(main));
    return it == registry().end() ? 0 : it->second.users;
}

bool HeldFiles::indexOfAnotherFile(const FileIdentity& main, const std::string& shmPath) {
    const std::optional<Key> shm = keyAt(shmPath);
    if (!shm) return false;
    const Key own = keyOf(main);
    const std::lock_guard<std::mutex> lock(registryMutex());
    int fd = -1;
    if (const std::optional<Key> holder = holderOfIndex(*shm, fd); holder && *holder != own)
        return true;
    // No connection of the process has this index open (else its kept
    // descriptor is asked): a descriptor opened to ask and closed again
    // drops no lock of the process.
    const bool asking = fd < 0;
    if (asking) fd = ::open(shmPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int64_t at = ownerByte(own);
    const int64_t end = file_locks::kOwnerBase + file_locks::kOwnerSpan;
    const bool another =
        file_locks::lockedElsewhere(fd, file_locks::kOwnerBase, at - file_locks::kOwnerBase)
            .has_value() ||
        file_locks::lockedElsewhere(fd, at + 1, end - at - 1).has_value();
    if (asking && fd >= 0) ::close(fd);
    return another;
}

bool HeldFiles::indexInUse(const std::string& shmPath) {
    const std::optional<Key> shm = keyAt(shmPath);
    if (!shm) return false;
    const std::lock_guard<std::mutex> lock(registryMutex());
    int fd = -1;
    if (holderOfIndex(*shm, fd)) return true;
    // Asked through a descriptor of its own: no connection of the process
    // has the index open, so closing it drops nothing.
    fd = ::open(shmPath.c_str(), O_RDONLY | O_CLOEXEC);
    const bool used = lockedElsewhere(fd, kIndexInUse);
    if (fd >= 0) ::close(fd);
    return used;
}

}  // namespace host::db
