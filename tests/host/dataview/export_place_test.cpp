// Where an export's file goes: written beside the target and renamed into
// place, so that an export that fails (a read-only folder, a full disk, a
// file larger than the system allows) leaves the old file as it was and no
// empty or partial file, and says why in the operator's words, not the
// spreadsheet library's guess. A second name of the old file keeps the old
// contents; a link is followed to the file it names.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "host/dataview/export_file.h"
#include "host/dataview/report_export.h"
#include "tests/host/dataview/report_fixture.h"

namespace {

namespace fs = std::filesystem;
using host::dataview::buildReportLayout;
using host::dataview::ReportLayout;
using host::dataview::SaveAsFormat;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// How each writer exports `report` to `path`.
struct Writer {
    const char* name;
    std::function<host::Status(const ReportLayout&, const std::string&)> write;
};

const Writer kWriters[] = {
    {"CSV", [](const ReportLayout& r,
               const std::string& p) { return host::dataview::writeReportCsv(r, p, {}); }},
    {"GBK CSV",
     [](const ReportLayout& r, const std::string& p) {
         host::dataview::CsvOptions gbk;
         gbk.encoding = host::dataview::CsvEncoding::Gbk;
         return host::dataview::writeReportCsv(r, p, gbk);
     }},
    {"workbook", [](const ReportLayout& r,
                    const std::string& p) { return host::dataview::writeReportXlsx(r, p); }},
};

class ExportPlace : public report_test::FlowReports {
  protected:
    void SetUp() override {
        FlowReports::SetUp();
        dir_ = fs::temp_directory_path() / ("jxc_export_place_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto grid = march("ic_d_report_stock_detail");
        ASSERT_TRUE(grid);
        report_ = buildReportLayout(*grid);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        FlowReports::TearDown();
    }
    // Every writer, in a child process that `prepare` has set up (limits, a
    // file system of its own), exports over "old.csv" holding "old". The
    // child's answer: 0 when each export failed with a text beginning
    // `said`, the old file kept and nothing else left in the folder; 77 when
    // the set-up is not allowed here.
    int exportsFailInChild(const std::function<bool()>& prepare, const std::string& said) {
        std::cout.flush();
        std::cerr.flush();
        const pid_t child = ::fork();
        if (child == 0) {
            if (!prepare()) ::_exit(77);
            int wrong = 0;
            for (const Writer& w : kWriters) {
                { std::ofstream(dir_ / "old.csv") << "old"; }
                const std::set<std::string> before = namesIn(dir_);
                const host::Status done = w.write(report_, (dir_ / "old.csv").string());
                const bool ok = !done && done.message().rfind(said, 0) == 0 &&
                                readAll(dir_ / "old.csv") == "old" && namesIn(dir_) == before;
                if (!ok) {
                    std::fprintf(stderr, "%s: %s\n", w.name, done.message().c_str());
                    ++wrong;
                }
            }
            ::_exit(wrong);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    // A file system of the child's own over the folder: `kilobytes` large,
    // "old.csv" in it, then `after` done.
    bool ownFileSystem(int kilobytes, const std::function<bool()>& after) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, size.c_str()) != 0) return false;
        std::ofstream(dir_ / "old.csv") << "old";
        return after();
    }

    fs::path dir_;
    ReportLayout report_;
};

TEST_F(ExportPlace, AnExportReplacesTheFileWholeThroughANewFile) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const fs::path target = dir_ / "report.out";
        const fs::path secondName = dir_ / "second_name";
        const fs::path link = dir_ / "link.out";
        fs::remove(target);
        fs::remove(secondName);
        fs::remove(link);
        std::ofstream(target) << "old";
        fs::create_hard_link(target, secondName);
        fs::create_symlink(target, link);

        const host::Status written = w.write(report_, target.string());
        ASSERT_TRUE(written) << written.message();
        EXPECT_NE(readAll(target), "old");
        EXPECT_GT(fs::file_size(target), 100u);
        // The old file's other name is a file of its own now.
        EXPECT_EQ(readAll(secondName), "old");
        EXPECT_EQ(fs::hard_link_count(target), 1u);
        // Through a link: the file it names, the link kept.
        // (A workbook carries the moment it was made, so the second export
        // is not compared byte for byte with the first.)
        std::ofstream(target) << "old";
        ASSERT_TRUE(w.write(report_, link.string()));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(readAll(target), "old");
        EXPECT_GT(fs::file_size(target), 100u);
        EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"report.out", "second_name", "link.out"}));
    }
}

// A file the system does not let grow: the export fails with the program's
// words, nothing of it left, the old file as it was.
TEST_F(ExportPlace, AnExportThatCannotBeWrittenWholeLeavesTheOldFile) {
    const int wrong = exportsFailInChild(
        [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{256, 256};
            return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        },
        "文件“" + (dir_ / "old.csv").string() + "”超出系统允许的大小，未导出");
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExportPlace, AFullDiskIsSaidSoAndLeavesTheOldFile) {
    const int wrong = exportsFailInChild(
        [this] {
            return ownFileSystem(64, [this] {
                // The disk filled up by another program.
                std::ofstream fill(dir_ / "filler", std::ios::binary);
                const std::string block(4096, 'x');
                while (fill.write(block.data(), block.size())) {
                }
                return true;
            });
        },
        "磁盘空间不足，文件“" + (dir_ / "old.csv").string() + "”未导出");
    if (wrong == 77) GTEST_SKIP() << "no file system of the test's own can be made here";
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExportPlace, AReadOnlyFolderIsSaidSoAndLeavesTheOldFile) {
    const std::string said =
        "无法写入文件“" + (dir_ / "old.csv").string() + "”：目录只读或无写权限";
    int wrong = 0;
    if (::geteuid() != 0) {
        // Permissions bite an ordinary user.
        wrong = exportsFailInChild([this] { return ::chmod(dir_.c_str(), 0555) == 0; }, said);
    } else {
        // The superuser is stopped by a read-only file system only.
        wrong = exportsFailInChild(
            [this] {
                return ownFileSystem(256, [this] {
                    return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                                   nullptr) == 0;
                });
            },
            said);
    }
    if (wrong == 77) GTEST_SKIP() << "no read-only folder can be made here";
    EXPECT_EQ(wrong, 0);
}

// The grid's save-as goes the same way.
TEST_F(ExportPlace, TheGridsSaveAsReplacesTheFileWhole) {
    auto grid = march("ic_d_report_stock_detail");
    ASSERT_TRUE(grid);
    for (SaveAsFormat format :
         {SaveAsFormat::Text, SaveAsFormat::Csv, SaveAsFormat::CsvGbk, SaveAsFormat::Xlsx}) {
        const fs::path target = dir_ / "grid.out";
        const fs::path secondName = dir_ / "second_name";
        fs::remove(target);
        fs::remove(secondName);
        std::ofstream(target) << "old";
        fs::create_hard_link(target, secondName);
        const host::Status saved = grid->saveAs(target.string(), format, true);
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_NE(readAll(target), "old");
        EXPECT_EQ(readAll(secondName), "old");
        EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"grid.out", "second_name"}));
    }
}

}  // namespace
