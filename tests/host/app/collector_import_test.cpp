// Reading a data collector's file: separators, headings, blank lines, GBK,
// and the bad line that stops the read with its line number.

#include "host/app/collector_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/dataview/report_export.h"

namespace host::app {
namespace {

// The lines read as "code=qty;code=qty", or "error: ..." when the read failed.
std::string described(const CollectorRead& read) {
    // A failed read returns only its error text and no lines, because one bad line refuses the
    // whole file.
    if (!read.ok()) return "error: " + read.error;
    std::string out;
    for (const CollectorLine& l : read.lines) {
        // Each line is written as code=quantity@line. The quantity is in its shortest exact form,
        // so "\t\t.25" gives 0.25. The line number counts blank lines and the heading, so in the
        // CRLF case A001 comes out at 3 and B002 at 5.
        out += (out.empty() ? "" : ";") + l.code + "=" + l.qty.normalized().toString() + "@" +
               std::to_string(l.lineNumber);
    }
    return out;
}

// Turns UTF-8 test text into GBK bytes. If the conversion fails, the test fails and the file is
// empty.
std::string gbk(const std::string& utf8) {
    auto bytes = dataview::utf8ToGbk(utf8);
    EXPECT_TRUE(bytes) << bytes.message();
    return std::move(bytes).valueOr("");
}

// With no item lookup, only the first line can be a heading, and only when its quantity is not a
// number. Whitespace, commas and semicolons all separate, and runs of tabs or spaces count as one
// separator.
TEST(CollectorReadTest, ParsesTheCollectorFormats) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;  // described(), "error: ..." for a refused file
    } cases[] = {
        {"tabs", "A001\t5\nB002\t1.5\n", "A001=5@1;B002=1.5@2"},
        {"comma, semicolon, blanks", "A001,5\nB002;2\nC003   3\nD004 , 4\nE005\t\t.25",
         "A001=5@1;B002=2@2;C003=3@3;D004=4@4;E005=0.25@5"},
        {"heading, blank lines, CRLF", "商品编码,数量\r\n\r\nA001,5\r\n  \t\r\nB002,6\r\n",
         "A001=5@3;B002=6@5"},
        {"byte-order mark and an English heading",
         "\xEF\xBB\xBF"
         "code\tqty\n6900000000017\t12\n",
         "6900000000017=12@2"},
        {"only the first line can be a heading", "A001,5\nqty,x\n",
         "error: 导入文件第2行的数量[x]不正确，没有导入任何数据！"},
        {"the same code twice stays twice", "A001,1\nA001,2\n", "A001=1@1;A001=2@2"},
        {"GBK", gbk("商品编码\t数量\n散装糖\t2.5\nA001\t3\n"), "散装糖=2.5@2;A001=3@3"},
        {"empty file", "", ""},
        {"blank lines only", "\n \n\r\n", ""},
        {"bad quantity names its line, blank lines counted", "A001,5\n\nB002,abc\nC003,1\n",
         "error: 导入文件第3行的数量[abc]不正确，没有导入任何数据！"},
        {"thousands separator is not a quantity", "A001;1,234\n",
         "error: 导入文件第1行的数量[1,234]不正确，没有导入任何数据！"},
        {"negative quantity", "A001,5\nB002,-1\n",
         "error: 导入文件第2行的数量[-1]不正确，没有导入任何数据！"},
        {"two points", "A001,1.2.3\n",
         "error: 导入文件第1行的数量[1.2.3]不正确，没有导入任何数据！"},
        {"quantity missing", "A001,5\nB002\n", "error: 导入文件第2行没有数量，没有导入任何数据！"},
        {"code missing", "A001,5\n,7\n", "error: 导入文件第2行没有商品编码，没有导入任何数据！"},
        {"neither UTF-8 nor GBK", "A001,5\n\xFF\xFF,1\n",
         "error: 导入文件既不是UTF-8也不是GBK编码的文本，没有导入任何数据！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on its own bytes, so the expected line numbers restart at 1.
        EXPECT_EQ(described(parseCollectorText(c.bytes)), c.expected);
    }
}

TEST(CollectorReadTest, AFirstLineThatNamesAnItemIsData) {
    // The item master knows 6901 (and its bar code); "db" stands for a read
    // of the master that fails.
    const KnownItem isItem = [](const std::string& code) -> Result<bool> {
        // A failing lookup returns a failure Status rather than false. This lets the "db" case
        // check that the read reports it instead of treating the line as a heading.
        if (code == "db") return Status::failure("disk I/O error");
        return code == "6901" || code == "6900000000017";
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"an item's line with a bad quantity is refused as on any line", "6901,abc\n6902,1\n",
         "error: 导入文件第1行的数量[abc]不正确，没有导入任何数据！"},
        {"a bar code is an item too", "6900000000017\tx\n",
         "error: 导入文件第1行的数量[x]不正确，没有导入任何数据！"},
        {"headings name no item", "商品编码,数量\n6901,5\n", "6901=5@2"},
        {"an unknown code over no number is still a heading", "abc,def\n6901,2\n", "6901=2@2"},
        {"a read that fails says so", "db,qty\n6901,2\n",
         "error: 读取商品[db]的资料失败！\r\n\n错误信息:disk I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a lookup, a first line whose code is a known item or bar code is data, so a bad
        // quantity there is refused. An unknown code over a non-number is still skipped as a
        // heading.
        EXPECT_EQ(described(parseCollectorText(c.bytes, isItem)), c.expected);
    }
}

TEST(CollectorReadTest, ReadsAGbkFileAndNamesAFileThatCannotBeRead) {
    // The process id in the name keeps test runs in parallel processes from sharing one file.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("collector_" + std::to_string(::getpid()) + ".txt");
    {
        // Binary mode writes the GBK bytes and CRLF exactly as given.
        std::ofstream out(path, std::ios::binary);
        out << gbk("编码;数量\r\n可乐;12\r\n");
    }
    EXPECT_EQ(described(readCollectorFile(path.string())), "可乐=12@2");
    // Once the file is removed, the read fails with an error that names the full path.
    std::filesystem::remove(path);
    EXPECT_EQ(described(readCollectorFile(path.string())),
              "error: 无法读取导入文件[" + path.string() + "]！");
}

}  // namespace
}  // namespace host::app
