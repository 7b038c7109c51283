#pragma once
// The -wal log and the -shm index left at a database's paths when the files
// under a workstation changed.
//
// The index says how many frames of the log hold committed pages, and which
// log they are in (the log's salt values). When the log alone was deleted
// (a clean-up of "temporary" files) while the index stayed, a workstation
// opening the database now makes a new, empty log, while the index still
// counts the frames of the deleted one: a write would put its frames after a
// hole, and a checkpoint would copy the hole into the database file. So a
// unit of work first checks that the log at the path is the one the index
// describes.
//
// When the database file itself was renamed away or deleted (and perhaps a
// backup copied to its path), the log and the index at the paths belong to
// the old file: a workstation opening the path again would apply the old
// file's log to the new one and find it damaged. The workstation that notices
// moves them aside (renamed, never deleted) once it has folded its log into
// the file it holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {

class ConnectionFiles;

// "" when the -wal at `walPath` holds the frames the -shm at `shmPath`
// counts (or the index counts none, or is not yet made); otherwise the
// refusal, naming database `dbPath` and ending in `outcome`.
std::string logNotOfIndex(const std::string& dbPath, const std::string& walPath,
                          const std::string& shmPath, std::string_view outcome);

// How many committed frames of the log the -shm at `shmPath` counts that
// are not yet in the database file (0 when it cannot be read).
uint32_t framesNotFolded(const std::string& shmPath);

// Renames the -wal and -shm at their paths, when they are still the ones
// `files` took, to "<name>.old-<inode>" (with a number after it when that
// name is taken), `inode` being the old database file's. The new names, in
// the order -wal, -shm; nothing for a file not moved.
std::vector<std::string> setAsideLogFiles(const ConnectionFiles& files, uint64_t inode);

}  // namespace host::db
