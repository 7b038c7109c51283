#pragma once
// Whether the files at a connection's paths are still the files it works on.
// A workstation keeps its connection open for hours; meanwhile the database
// file may be deleted (with its -wal and -shm), moved away, or replaced by
// another one, a backup copied into its place. The connection goes on writing
// into the file it opened, which no path names any more: a save would say
// it saved and the document would be found nowhere. So before each unit of
// work the transaction compares the file at the path (its device and inode)
// with the one it opened, and refuses the unit when they differ.
//
// In write-ahead logging the connection also works on the -wal log and the
// -shm index beside the file. The index is what keeps two workstations from
// writing at once: a workstation that opens the database after the -shm was
// deleted (as a clean-up of "temporary" files does) makes a new one, and it
// and a workstation still on the deleted one no longer see each other's
// locks: both draw the same next number and both saves report success, one
// overwriting the other in the log. So the -wal and -shm the connection has
// open are checked as well, and a connection whose index or log is no longer
// the one at its path writes nothing more.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/db/db_codes.h"

namespace host::db {

// How a refusal ends: for a unit of work, and for a read (what it would have
// read is no longer what the other workstations see).
inline constexpr std::string_view kNothingWritten = "本次操作没有写入任何数据。";
inline constexpr std::string_view kNothingRead =
    "数据库文件已改变，本工作站读到的会是旧的数据，本次没有读取，也没有写入任何数据。";

class FileIdentity {
  public:
    // The identity of the file at `path` now; nullopt when `path` names no
    // file on disk (":memory:", "", a file that does not exist).
    static std::optional<FileIdentity> of(const std::string& path);

    // "" when the file at the path this identity was taken of is still the
    // same file; otherwise why not, as the operator reads it, ending in
    // `outcome` (what the refused operation did not do).
    [[nodiscard]] std::string changed(std::string_view outcome = kNothingWritten) const;

    // What is at the path now, compared with this file.
    enum class AtPath { Same, Missing, Another, Unreadable };
    [[nodiscard]] AtPath atPath() const;
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] uint64_t device() const { return device_; }
    [[nodiscard]] uint64_t inode() const { return inode_; }
    // The identity of a file found by other means (the descriptor it was
    // opened with) as the file at `path`.
    static FileIdentity at(std::string path, uint64_t device, uint64_t inode) {
        return FileIdentity(std::move(path), device, inode);
    }

  private:
    FileIdentity(std::string path, uint64_t device, uint64_t inode)
        : path_(std::move(path)), device_(device), inode_(inode) {}
    std::string path_;  // absolute: a later change of the working folder does not move it
    uint64_t device_;
    uint64_t inode_;
};

// The files one connection works on: the database file it opened and, once
// it logs ahead, the -wal and -shm beside it as it has them open.
class ConnectionFiles {
  public:
    ConnectionFiles() = default;  // no file on disk (":memory:"): nothing to check
    // The database file at `path` as the connection just opened it: one of
    // the process's connections to it (host/db/sqlite/held_files.h) until this
    // object goes, which is after SQLite has closed the connection.
    explicit ConnectionFiles(const std::string& path);
    ~ConnectionFiles();
    ConnectionFiles(ConnectionFiles&& other) noexcept;
    ConnectionFiles& operator=(ConnectionFiles&& other) noexcept;
    ConnectionFiles(const ConnectionFiles&) = delete;
    ConnectionFiles& operator=(const ConnectionFiles&) = delete;

    // Takes the -wal and -shm the connection works on; called once it logs
    // ahead and has read the database (then SQLite holds both open). SQLite
    // gives every connection of one process to the same database file the
    // index the first one opened: while another connection of the process
    // has this database file open, its -wal and -shm are taken, as they are
    // (a file no longer at its path among them: every later unit is then
    // refused); otherwise the files at the paths.
    void takeLogFiles();

    // "" when the database file and the -wal and -shm taken are still the
    // files at their paths; otherwise why not, as the operator reads it,
    // ending in `outcome` and in asking to reopen the database.
    [[nodiscard]] std::string changed(std::string_view outcome = kNothingWritten) const;

    // The files as taken: the database file, its -wal and -shm (nullopt
    // when there is none on disk, or none was taken).
    [[nodiscard]] const std::optional<FileIdentity>& mainFile() const { return main_; }
    [[nodiscard]] const std::optional<FileIdentity>& walFile() const { return wal_; }
    [[nodiscard]] const std::optional<FileIdentity>& shmFile() const { return shm_; }
    // True once the database file was found overwritten in place.
    [[nodiscard]] bool overwritten() const { return !overwritten_.empty(); }

    // True when a file stands at one of the paths that is not the
    // connection's own: another workstation's database, log or index, or
    // another database copied over the file in place. The
    // connection must then not fold its log into the database file as it
    // closes (and delete the log and the index at the paths, which are
    // another's): its log is not the one the others write.
    [[nodiscard]] bool anotherAtItsPaths() const;

    // After the database reported damage: whether the file at the path,
    // read alone (without the log and index), is an intact database, so
    // that the damage is the log's, not the file's.
    [[nodiscard]] bool aloneIntact() const;
    // Records that the database file was found overwritten in place (by
    // other means: its content changed while no checkpoint ran); the refusal
    // every later unit meets.
    std::string markOverwritten();
    // The connection could not be closed (statements still alive): it stays
    // one of the process's connections to the file, and the descriptors
    // kept for the file stay open, as its locks may.
    void keepOpen() { keptOpen_ = true; }

  private:
    void leave();  // no longer one of the process's connections to the file
    bool registered_ = false;
    bool keptOpen_ = false;
    std::optional<FileIdentity> main_;
    std::optional<FileIdentity> wal_;
    std::optional<FileIdentity> shm_;
    std::string overwritten_;  // the refusal once the file was found overwritten in place
};

}  // namespace host::db
