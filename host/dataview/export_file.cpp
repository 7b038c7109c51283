/*
 * Writes an export into a hidden temporary file that mkostemp makes in the target's folder,
 * flushes it with fsync and renames it over the target, so the target is replaced whole or left as
 * it was. Failures become Status messages chosen by errno in exportFailure, and failed reports a
 * full disk first whenever statvfs finds no free blocks. An ExportFile is created, filled through
 * write or by an outside writer after closeForWriter, then committed; its destructor unlinks the
 * temporary file unless commit placed it.
 */
#include "host/dataview/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace host::dataview {
namespace {

namespace fs = std::filesystem;

// The folder a file at `path` lies in.
std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent: "report.csv" gives ".", so the pattern becomes
    // "./.report.csv.XXXXXX".
    return parent.empty() ? std::string(".") : parent.string();
}

// True when the file system of `folder` has no room left for an ordinary
// user's data.
bool diskFull(const std::string& folder) {
    struct statvfs fsInfo {};
    // f_bavail counts blocks left for unprivileged users; a failing statvfs counts as not full.
    return ::statvfs(folder.c_str(), &fsInfo) == 0 && fsInfo.f_bavail == 0;
}

// The mode a new file of the export gets: the old file's, or what a new
// file gets under the process's mask.
mode_t modeFor(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and put back at once; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string systemDetail(int error) {
    return "（系统提示：" + std::string(std::strerror(error)) + "）";
}

Status exportFailure(const std::string& path, int error) {
    const std::string file = "“" + path + "”";
    switch (error) {
        case 0:
            return Status::failure("无法写入文件" + file + "，文件未导出");
        case EACCES:
        case EPERM:
        case EROFS:
            return Status::failure("无法写入文件" + file + "：目录只读或无写权限" +
                                   systemDetail(error));
        case ENOSPC:
        case EDQUOT:
            return Status::failure("磁盘空间不足，文件" + file + "未导出" + systemDetail(error));
        case EFBIG:
            return Status::failure("文件" + file + "超出系统允许的大小，未导出" +
                                   systemDetail(error));
        case ENOENT:
        case ENOTDIR:
            return Status::failure("无法写入文件" + file + "：目录不存在" + systemDetail(error));
        case EISDIR:
            return Status::failure("无法写入文件" + file + "：已有同名的文件夹" +
                                   systemDetail(error));
        default:
            break;
    }
    return Status::failure("无法写入文件" + file + systemDetail(error));
}

Result<ExportFile> ExportFile::create(const std::string& target) {
    std::string placed = target;
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(fs::absolute(target), ec);
        if (!ec) placed = resolved.string();
    }
    const std::string name = fs::path(placed).filename().string();
    // A path ending in a separator has no file name and is refused as a folder.
    if (name.empty()) return exportFailure(target, EISDIR);
    // The temporary file lies in the target's own folder so the rename stays on one file system;
    // for a resolved link it lies beside the linked file, so the rename replaces that file and
    // keeps the link.
    std::string pattern = folderOf(placed) + "/." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return exportFailure(target, errno);
    ExportFile file(target, placed, std::string(buffer.data()), fd);
    ::fchmod(fd, modeFor(placed));
    return file;
}

ExportFile::ExportFile(ExportFile&& other) noexcept
    : named_(std::move(other.named_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      placed_(std::exchange(other.placed_, true)) {}

ExportFile::~ExportFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

Status ExportFile::write(const std::string& bytes) {
    if (fd_ < 0) return failed(EBADF);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write continues where it stopped; a write of zero bytes is taken as a full disk.
        if (n <= 0) return failed(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    return Status::success();
}

void ExportFile::closeForWriter() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Status ExportFile::commit() {
    // On the disk before it takes the old file's place: a full disk said
    // only at the flush leaves the old file standing.
    int fd = fd_;
    fd_ = -1;
    // After closeForWriter there is no descriptor, so the file is reopened by its path to be
    // flushed.
    if (fd < 0) fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    const bool flushed = ::fsync(fd) == 0;
    // errno is saved before close can overwrite it, and a flush failure is reported ahead of a
    // close failure.
    const int flushError = errno;
    const bool closed = ::close(fd) == 0;
    if (!flushed) return failed(flushError);
    if (!closed) return failed(errno);
    // placed_ stays false on a refused rename, so the destructor removes the temporary file.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return exportFailure(named_, errno);
    placed_ = true;
    return Status::success();
}

Status ExportFile::failed(int error) const {
    if (diskFull(folderOf(target_))) return exportFailure(named_, ENOSPC);
    return exportFailure(named_, error);
}

Status writeExportBytes(const std::string& path, const std::string& bytes) {
    Result<ExportFile> file = ExportFile::create(path);
    if (!file) return file.status();
    if (Status written = file->write(bytes); !written) return written;
    return file->commit();
}

}  // namespace host::dataview
