#pragma once
// Whether the database file at a connection's path is still the file it
// opened. A workstation keeps its connection open for hours; meanwhile the
// file may be deleted (with its -wal and -shm), moved away, or replaced by
// another one, a backup copied into its place. The connection goes on writing
// into the file it opened, which no path names any more: a save would say
// it saved and the document would be found nowhere. So before each unit of
// work the transaction compares the file at the path (its device and inode)
// with the one it opened, and refuses the unit when they differ.

#include <cstdint>
#include <optional>
#include <string>

namespace host::db {

// The failure code (sqldbcode) of a unit refused because the file at the
// path is gone or another one.
inline constexpr int64_t kFileChangedCode = -5;

class FileIdentity {
  public:
    // The identity of the file at `path` now; nullopt when `path` names no
    // file on disk (":memory:", "", a file that does not exist).
    static std::optional<FileIdentity> of(const std::string& path);

    // "" when the file at the path this identity was taken of is still the
    // same file; otherwise why not, as the operator reads it.
    [[nodiscard]] std::string changed() const;

  private:
    FileIdentity(std::string path, uint64_t device, uint64_t inode)
        : path_(std::move(path)), device_(device), inode_(inode) {}
    std::string path_;  // absolute: a later change of the working folder does not move it
    uint64_t device_;
    uint64_t inode_;
};

}  // namespace host::db
