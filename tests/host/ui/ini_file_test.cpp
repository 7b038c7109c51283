/*
 * Checks the INI reader and writer against real files. Reads match section and key names without
 * regard to letter case and fall back to a default. Each write saves the whole file and keeps its
 * other lines. A path that cannot be read or written reports failure rather than losing data. The
 * fixture gives each test a fresh folder, and the tests compare file bytes exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/ui/ini_file.h"

namespace host::ui {
namespace {

namespace fs = std::filesystem;

struct IniFixture : ::testing::Test {
    // The random seed and the test name make the folder unique per test and per run, so tests
    // never see each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("jxc_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path path = dir / "app.ini";
    IniFixture() {
        // Clears leftovers from an earlier run that stopped before the destructor could remove
        // them.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~IniFixture() override { fs::remove_all(dir); }
    // Binary mode keeps CRLF and LF endings as written, so the tests control the exact bytes on
    // both sides.
    void writeFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string readFile() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(IniFixture, ReadsWithDefaultsIgnoringCaseAndBlanks) {
    writeFile(
        "; settings\r\n[App_Env]\r\nsheet_moddate = "
        "NO\r\npd_lockway=pd_autolock\r\n[other]\r\nx=1\r\n");
    IniFile ini(path.string());
    EXPECT_EQ(ini.read("app_env", "SHEET_MODDATE", "YES"), "NO");
    EXPECT_EQ(ini.read("app_env", "pd_lockway"), "pd_autolock");
    EXPECT_EQ(ini.read("app_env", "x", "none"), "none");  // belongs to another section
    EXPECT_EQ(ini.read("missing", "x", "d"), "d");
}

TEST_F(IniFixture, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
    IniFile ini(path.string());
    EXPECT_EQ(ini.read("app_env", "a", "dflt"), "dflt");
    EXPECT_TRUE(ini.write("app_env", "a", "1"));
    // A second IniFile on the same path shows that the value reached the disk and not only the
    // first object's memory.
    EXPECT_EQ(IniFile(path.string()).read("app_env", "a"), "1");
}

TEST_F(IniFixture, WritesKeepOtherLinesAndAddKeysToTheirSection) {
    writeFile("; keep me\n[app_env]\nlast_date=2024-01-01\n\n[db]\nname=jxc\n");
    IniFile ini(path.string());
    ASSERT_TRUE(ini.write("APP_ENV", "last_date", "2024-02-01"));
    ASSERT_TRUE(ini.write("app_env", "sup_date", "2024-02-02"));
    ASSERT_TRUE(ini.write("new", "k", "v"));
    // The rewritten key stays in place, and the new key goes after the last key of its section,
    // ahead of the blank line. The unknown section is appended at the end after a blank line, and
    // the header keeps the file's own spelling.
    EXPECT_EQ(readFile(),
              "; keep "
              "me\n[app_env]\nlast_date=2024-02-01\nsup_date=2024-02-02\n\n[db]\nname=jxc\n\n[new]"
              "\nk=v\n");
}

TEST_F(IniFixture, AnUnwritableFileReportsFailureButKeepsTheValue) {
    IniFile ini((dir / "no_such_dir" / "app.ini").string());
    // The folder above the file does not exist, so saving fails, yet the value stays in memory for
    // later reads.
    EXPECT_FALSE(ini.write("app_env", "a", "1"));
    EXPECT_EQ(ini.read("app_env", "a"), "1");
}

// A file that is there but cannot be read says why, reads as its defaults
// and is never written over (its other lines would be lost).
TEST_F(IniFixture, AFileThatCannotBeReadSaysWhyAndIsNotWrittenOver) {
    fs::create_directories(path);  // a folder where the file should be
    IniFile folder(path.string());
    EXPECT_EQ(folder.readFailure(), "它不是一个文件");
    EXPECT_EQ(folder.read("app_env", "a", "dflt"), "dflt");
    // A failed read makes write refuse, which leaves the folder untouched.
    EXPECT_FALSE(folder.write("app_env", "a", "1"));
    EXPECT_TRUE(fs::is_directory(path));

    // A file that is simply absent is not a read failure.
    EXPECT_EQ(IniFile((dir / "none.ini").string()).readFailure(), "");
    fs::remove(path);
    writeFile("[app_env]\na=2\n");
    EXPECT_EQ(IniFile(path.string()).readFailure(), "");
}

}  // namespace
}  // namespace host::ui
