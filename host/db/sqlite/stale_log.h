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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace host::db {

class ConnectionFiles;

// Both are read through connection `db`'s own handles of its log and index
// (SQLite's descriptor of the -wal, its mapping of the -shm), never through
// a descriptor of our own (host/db/sqlite/file_guard.h says why).

// "" when the -wal connection `db` works on holds the frames its -shm counts
// (or the index counts none, or is not yet made); otherwise the refusal,
// naming database `dbPath` and its log `walPath` and ending in `outcome`.
std::string logNotOfIndex(sqlite3* db, const std::string& dbPath, const std::string& walPath,
                          std::string_view outcome);

// How many committed frames of the log connection `db`'s -shm counts that
// are not yet in the database file (0 when it cannot be read).
uint32_t framesNotFolded(sqlite3* db);

// Where the index says the log stands with folding it into the database
// file: its salt values (new with every restart of the log) and how many
// frames were folded and were about to be. A checkpoint changes these before
// it writes the first page into the database file, so a database file whose
// content changed while these stayed as they were was written by something
// other than a checkpoint (a backup copied over it in place).
struct FoldState {
    uint32_t salt1 = 0;
    uint32_t salt2 = 0;
    uint32_t backfilled = 0;
    uint32_t attempted = 0;
    bool operator==(const FoldState&) const = default;
};
// nullopt when connection `db` has no index mapped.
std::optional<FoldState> foldState(sqlite3* db);

// Renames the -wal and -shm at their paths, when they are still the ones
// `files` took, to "<name>.old-<inode>" (with a number after it when that
// name is taken), `inode` being the old database file's; one already kept
// under such a name (keepLogsAside()) loses the name at its path instead.
// The names they keep, in the order -wal, -shm; nothing for a file not
// moved.
std::vector<std::string> setAsideLogFiles(const ConnectionFiles& files, uint64_t inode);

// Once the database file was found overwritten in place, its old -wal and
// -shm are not the file's any more, yet other workstations may still be on
// them: they stay at their paths, and get their "<name>.old-<inode>" as a
// second name at once (a hard link). The log is kept from that moment
// whoever quits last; and the second name of the index is the sign every
// workstation on it, and every start that meets it, reads: these files
// belong to a file that was overwritten. The names made (-wal, -shm).
std::vector<std::string> keepLogsAside(const ConnectionFiles& files, uint64_t inode);

// The second name "<path>.old-..." of the file at `path` whose device and
// inode are `device` and `inode`; "" when it has none.
std::string keptAsideAs(const std::string& path, uint64_t device, uint64_t inode);

// A start meeting -wal and -shm left at `walPath` and `shmPath` that were
// kept aside (the last workstation on them could not set them aside):
// takes away the names at the paths (their second names keep them), when
// no workstation has the index open (the caller asked). The names kept.
std::vector<std::string> setAsideKeptLogs(const std::string& walPath, const std::string& shmPath);

}  // namespace host::db
