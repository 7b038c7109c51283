#pragma once
// How an export's file takes its place. The export is written to a new file
// beside the target and renamed over the target only once it is complete:
// a failed export leaves neither an empty nor a partial file behind and
// never clobbers the file that was there, and the new file is a file of its
// own (a second name the old file had keeps the old contents).
//
// A failure is said in the operator's words, by what the system answered: a
// folder that cannot be written to, a full disk, a folder that does not
// exist; the system's own text follows only as a detail.

#include <string>

#include "host/value/status.h"

namespace host::dataview {

// The system's own text of `error` (an errno) as a detail after the
// operator's words: "（系统提示：...）".
std::string systemDetail(int error);

// The failure of an export to `path` after the system answered `error` (an
// errno), in the operator's words.
Status exportFailure(const std::string& path, int error);

// A new, empty file beside the target that an export writes; put in place of
// the target by commit(), removed when it is not.
class ExportFile {
  public:
    // A new file beside `target` (the file a link names, when `target` is
    // one). The failure in the operator's words.
    static Result<ExportFile> create(const std::string& target);

    ExportFile(ExportFile&& other) noexcept;
    ExportFile& operator=(ExportFile&&) = delete;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile();

    // Where the new file lies, for a writer that opens the file by its name
    // (closeForWriter first).
    [[nodiscard]] const std::string& path() const { return temp_; }
    // Writes `bytes` at the end of the new file.
    Status write(const std::string& bytes);
    // Closes this object's hold on the new file, which a writer then opens
    // and writes by its path.
    void closeForWriter();
    // Puts the complete file in place of the target. The failure (the file
    // not flushed to the disk, the rename refused) leaves the target as it
    // was.
    Status commit();
    // The failure of a writer of the new file, by `error` (an errno; 0 when
    // the writer gave none) or, when the disk has no room left, as a full
    // disk.
    [[nodiscard]] Status failed(int error) const;

  private:
    ExportFile(std::string named, std::string target, std::string temp, int fd)
        : named_(std::move(named)), target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}

    std::string named_;   // the name the operator chose, as the failures name it
    std::string target_;  // the file it names (a link followed)
    std::string temp_;    // the new file, until committed
    int fd_ = -1;
    bool placed_ = false;
};

// Writes `bytes` as the file at `path` through an ExportFile: the whole file
// in place of the old one, or nothing changed.
Status writeExportBytes(const std::string& path, const std::string& bytes);

}  // namespace host::dataview
