// Shared fixtures and data files: `include FILE` puts another file's steps
// in place (paths from the including file's folder), and file answers are
// taken from the scenario's folder. Failures name the included file and
// its line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/scenario/runner_fixture.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

struct IncludeFixture : RunnerFixture {
    fs::path dir = fs::temp_directory_path() /
                   ("jxc_scenario_include_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    IncludeFixture() {
        fs::remove_all(dir);
        fs::create_directories(dir / "fixtures");
    }
    ~IncludeFixture() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    Tally runFile(const std::string& path) {
        Runner runner(windows, views, out);
        return runner.runFile(path);
    }
};

TEST_F(IncludeFixture, AnIncludedFixtureRunsInPlace) {
    write("fixtures/lines.scn", kPrefix);
    // Nested: the fixture's own include is taken from the fixtures folder.
    write("fixtures/more.scn",
          "include lines.scn\nsql\nINSERT INTO sc_test_lines VALUES ('03', 1, 2);\nend\n");
    const std::string main =
        write("main.scn",
              "include fixtures/more.scn\nwindow sc_w_test\nexpect rows dw_2 2\n"
              "query SELECT count(*) FROM sc_test_lines\n3\nend\n");
    const Tally t = runFile(main);
    EXPECT_EQ(t.failed, 0) << out.str();
    EXPECT_EQ(t.passed, kPrefixSteps + 1 + 3) << out.str();
}

TEST_F(IncludeFixture, FailuresNameTheIncludedFileAndLine) {
    write("fixtures/lines.scn", kPrefix + "expect rows dw_2 9\n");
    const std::string main = write("main.scn", "include fixtures/lines.scn\nexpect rows dw_2 2\n");
    const Tally t = runFile(main);
    EXPECT_EQ(t.failed, 1);
    const std::string included = (dir / "fixtures/lines.scn").string();
    EXPECT_NE(out.str().find(included + ":" + std::to_string(kPrefixLines + 1) +
                             ": FAILED: expect rows dw_2 9"),
              std::string::npos)
        << out.str();
}

TEST_F(IncludeFixture, IncludesThatCannotBeReadStopTheFileBeforeItRuns) {
    // A loop through two files of the fixtures folder.
    write("fixtures/loop.scn", "include again.scn\n");
    write("fixtures/again.scn", "include loop.scn\n");
    write("fixtures/bad.scn", "expect nothing\n");
    const std::string main = write("main.scn",
                                   "include fixtures/missing.scn\ninclude fixtures/loop.scn\n"
                                   "include fixtures/bad.scn\ninclude\n");
    const Tally t = runFile(main);
    EXPECT_EQ(t.failed, 4) << out.str();
    EXPECT_EQ(t.passed, 0);
    const std::string s = out.str();
    for (const std::string& fragment :
         {main + ":1: FAILED: cannot read the line\n    cannot include " +
              (dir / "fixtures/missing.scn").string() + ": cannot read the file",
          (dir / "fixtures/again.scn").string() +
              ":1: FAILED: cannot read the line\n    the file " +
              (dir / "fixtures/loop.scn").string() + " includes itself",
          (dir / "fixtures/bad.scn").string() +
              ":1: FAILED: cannot read the line\n    unknown command 'expect'",
          main +
              ":4: FAILED: cannot read the line\n    wrong number of words; usage: include FILE"})
        EXPECT_NE(s.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in:\n"
                                                       << s;
}

TEST_F(IncludeFixture, IncludesOutsideTheScenarioFolderAreRefused) {
    // Neither a way up nor an absolute path, even to a file that exists
    // and would run: a scenario folder carries all it runs.
    write("lines.scn", kPrefix);
    const std::string absolute = write("fixtures/elsewhere.scn", kPrefix);
    write("fixtures/up.scn", "include ../lines.scn\n");
    const std::string main = write("main.scn", "include fixtures/up.scn\ninclude " + absolute +
                                                   "\ninclude fixtures/../lines.scn\n");
    const Tally t = runFile(main);
    EXPECT_EQ(t.failed, 3) << out.str();
    EXPECT_EQ(t.passed, 0);
    const std::string s = out.str();
    for (const std::string& fragment :
         {(dir / "fixtures/up.scn").string() +
              ":1: FAILED: cannot read the line\n    include takes a path inside the scenario "
              "folder, without '..': ../lines.scn",
          main +
              ":2: FAILED: cannot read the line\n    include takes a path inside the scenario "
              "folder, not the absolute path " +
              absolute,
          main + ":3: FAILED: cannot read the line\n    include takes a path inside the scenario "
                 "folder, without '..': fixtures/../lines.scn"})
        EXPECT_NE(s.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in:\n"
                                                       << s;
}

TEST_F(IncludeFixture, LinksLeadingOutOfTheScenarioFolderAreRefused) {
    // A folder outside, reached through links inside the scenario folder.
    const fs::path outside = dir.string() + "_outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "elsewhere.scn") << kPrefix;
    fs::create_directory_symlink(outside, dir / "fixtures" / "linked");
    fs::create_symlink(outside / "elsewhere.scn", dir / "fixtures" / "file_link.scn");
    write("fixtures/inside.scn", kPrefix);
    fs::create_symlink(dir / "fixtures" / "inside.scn", dir / "fixtures" / "inside_link.scn");
    const std::string main =
        write("main.scn",
              "include fixtures/linked/elsewhere.scn\ninclude fixtures/file_link.scn\n"
              "include fixtures/inside_link.scn\n");
    const Tally t = runFile(main);
    fs::remove_all(outside);
    // The include of a link inside the folder is taken; the two leading out
    // stop the file before it runs.
    EXPECT_EQ(t.failed, 2) << out.str();
    const std::string s = out.str();
    for (const std::string& fragment :
         {main + ":1: FAILED: cannot read the line\n    include takes a path inside the scenario "
                 "folder; fixtures/linked/elsewhere.scn leads out of it through a link",
          main + ":2: FAILED: cannot read the line\n    include takes a path inside the scenario "
                 "folder; fixtures/file_link.scn leads out of it through a link"})
        EXPECT_NE(s.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in:\n"
                                                       << s;
}

TEST_F(IncludeFixture, ExportsAndFileAnswersStayInsideTheScenarioFolder) {
    const fs::path outside = dir.string() + "_outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, dir / "linked");
    write("lines.scn", kPrefix + "report sc_d_report_lines %\n");
    struct Case {
        const char* step;
        bool taken;
    } cases[] = {
        {"export report linked/out.csv", false},
        {"export report ../out.csv", false},
        {"export report /tmp/jxc_out_46.csv", false},
        {"file linked/x.txt", false},
        {"export report out.csv", true},
        {"export report $TMP/out.csv", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        out.str("");
        const std::string main =
            write("main.scn", "include lines.scn\n" + std::string(c.step) + "\n");
        const Tally t = runFile(main);
        if (c.taken) {
            EXPECT_EQ(t.failed, 0) << out.str();
        } else {
            EXPECT_EQ(t.failed, 1) << out.str();
            EXPECT_NE(out.str().find("is outside the scenario's folder (links followed)"),
                      std::string::npos)
                << out.str();
        }
    }
    EXPECT_FALSE(fs::exists(outside / "out.csv"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "out.csv"));
    EXPECT_TRUE(fs::exists(dir / "out.csv"));
    fs::remove_all(outside);
}

// A link as the last part of a path is refused whatever it points at: one
// whose target does not exist yet passes for a file inside the folder and
// would be written outside it. Only regular files are opened: a FIFO would
// keep the runner waiting for a writer that never comes.
TEST_F(IncludeFixture, LinksAtTheEndOfAPathAndFifosAreRefused) {
    const fs::path outside = dir.string() + "_outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::create_symlink(outside / "new.csv", dir / "link.csv");
    fs::create_symlink(outside / "new.txt", dir / "link.txt");
    write("inside.csv", "x");
    fs::create_symlink(dir / "inside.csv", dir / "inside_link.csv");
    // A file inside with a second name outside: written in place, the
    // export would reach the name outside.
    { std::ofstream(outside / "hard.csv") << "kept"; }
    fs::create_hard_link(outside / "hard.csv", dir / "hard.csv");
    fs::create_hard_link(outside / "hard.csv", dir / "hard.xlsx");
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "fixtures" / "pipe.scn").c_str(), 0600), 0);
    write("lines.scn", kPrefix + "report sc_d_report_lines %\n");
    struct Case {
        const char* steps;
        const char* said;
    } cases[] = {
        {"include lines.scn\nexport report link.csv\n", "the file link.csv is a link"},
        {"include lines.scn\nexport report inside_link.csv\n",
         "the file inside_link.csv is a link"},
        {"include lines.scn\nfile link.txt\n", "the file link.txt is a link"},
        {"include lines.scn\nexport report pipe.csv\n", "the file pipe.csv is not a regular file"},
        {"include lines.scn\nexport report hard.csv\n", "the file hard.csv has another name"},
        {"include lines.scn\nexport report hard.xlsx\n", "the file hard.xlsx has another name"},
        {"include lines.scn\nexpect csv pipe.csv\nx\nend\n", "not a regular file"},
        {"include fixtures/pipe.scn\n", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        out.str("");
        const Tally t = runFile(write("main.scn", c.steps));
        EXPECT_EQ(t.failed, 1) << out.str();
        EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
    }
    EXPECT_FALSE(fs::exists(outside / "new.csv"));
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_EQ(fs::file_size(dir / "inside.csv"), 1u);
    std::string kept;
    std::getline(std::ifstream(outside / "hard.csv"), kept);
    EXPECT_EQ(kept, "kept");
    fs::remove_all(outside);
}

TEST_F(IncludeFixture, FilePathsAreTakenFromTheScenarioFolder) {
    // The answer names a file beside the scenario; the test window reads
    // what the file dialog returned through the journal of the port.
    write("data.txt", "x");
    write("fixtures/lines.scn", kPrefix + "file ../data.txt\n");
    const std::string main = write("main.scn", "include fixtures/lines.scn\nfile $TMP/out.csv\n");
    Runner runner(windows, views, out);
    // Nothing asks for the files: the end-of-file report lists the answers
    // with the paths they were taken to.
    const Tally t = runner.runFile(main);
    EXPECT_EQ(t.failed, 1);
    EXPECT_NE(out.str().find((dir / "data.txt").string()), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("jxc-scenario-"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/out.csv"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace scenario
