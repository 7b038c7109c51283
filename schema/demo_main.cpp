// jxc-demo-gen: fills an empty database with demo data.
//
//   jxc-demo-gen --db PATH [--items N] [--warehouses N] [--days N] [--seed N]
//                [--flow-rows N] [--date yyyy-mm-dd] [--password P]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "host/db/transaction.h"
#include "schema/demo.h"

namespace {

// Printed for --help (exit 0) and for a missing value, an unknown option or a missing --db (exit
// 2). The note on operator 1001 matches writeOperators: only that operator gets a hash, and
// without --password its oper_pw is null.
void usage() {
    std::cerr
        << "usage: jxc-demo-gen --db PATH [--items N] [--warehouses N] [--days N] [--seed N]\n"
           "                    [--flow-rows N] [--date yyyy-mm-dd] [--password P]\n"
           "Fills an empty database with demo data. The operator 1001 (演示操作员) gets\n"
           "the password P; without --password it cannot log in.\n";
}

// Accepts only a non-negative decimal integer that fills the whole text: "12" gives 12, while
// "12x" stops at 'x', "-3" parses below zero and "" is caught first, so all three give nullopt.
std::optional<long long> number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    std::string s(text);
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || v < 0) return std::nullopt;
    return v;
}

// The command line read into the run's options, or the exit code when the
// program stops here (help, or a bad argument already reported).
struct CommandLine {
    // Path of the database; left empty when --db is absent, which readCommandLine turns into a
    // usage error.
    std::string db;
    schema::DemoOptions options;
    // Set only when main must return at once with this code.
    std::optional<int> exitCode;
};

// An option that takes a number; false when `arg` is none of them.
bool setNumber(std::string_view arg, long long n, schema::DemoOptions& options) {
    // Falls through to false for any other name, so the caller can report it as unknown. The value
    // has been parsed before this is called, so an unknown option with a non-numeric value is
    // reported as not a number.
    if (arg == "--items")
        options.items = static_cast<int>(n);
    else if (arg == "--warehouses")
        options.warehouses = static_cast<int>(n);
    else if (arg == "--days")
        options.days = static_cast<int>(n);
    else if (arg == "--seed")
        options.seed = static_cast<uint64_t>(n);
    else if (arg == "--flow-rows")
        options.flowRows = n;
    else
        return false;
    return true;
}

// Each option consumes the next argument as its value, even one starting with "--", so "--db
// --items" sets db to "--items". A repeated option overwrites the earlier value, and --help stops
// only if it is reached before an error.
CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    // Returns a copy of the options read so far, with the exit code set.
    auto stop = [&line](int code) {
        line.exitCode = code;
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return stop(0);
        }
        // Checked before the option is identified, so a trailing unknown word is reported as
        // needing a value rather than as unknown.
        if (i + 1 >= argc) {
            std::cerr << "jxc-demo-gen: " << arg << " needs a value\n";
            usage();
            return stop(2);
        }
        std::string_view value = argv[++i];
        if (arg == "--db") {
            line.db = value;
        } else if (arg == "--password") {
            line.options.operatorPassword = value;
        } else if (arg == "--date") {
            auto date = host::Date::parse(value);
            if (!date) {
                std::cerr << "jxc-demo-gen: --date " << value << " is not a date (yyyy-mm-dd)\n";
                return stop(2);
            }
            line.options.endDate = *date;
        } else {
            auto n = number(value);
            if (!n) {
                std::cerr << "jxc-demo-gen: " << arg << " " << value << " is not a number\n";
                return stop(2);
            }
            if (!setNumber(arg, *n, line.options)) {
                std::cerr << "jxc-demo-gen: unknown option " << arg << "\n";
                usage();
                return stop(2);
            }
        }
    }
    // --db is the only required option; the others keep the defaults of DemoOptions.
    if (line.db.empty()) {
        usage();
        return stop(2);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line = readCommandLine(argc, argv);
    if (line.exitCode) return *line.exitCode;
    const std::string& db = line.db;
    const schema::DemoOptions& options = line.options;

    auto opened = host::db::Transaction::connect(db);
    if (!opened) {
        std::cerr << "jxc-demo-gen: cannot open " << db << ": " << opened.message() << "\n";
        return 1;
    }
    // tx is used through * and ->, and stays open until main returns.
    auto tx = std::move(opened).value();
    std::string lastStage;
    int lastPercent = -1;
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Throttles output: a line prints when the stage changes or the percent enters a new ten-point
    // band. With 3%, 7% and 12% in one stage, 7% is skipped. lastStage starts empty, so the first
    // non-empty stage always prints.
    auto progress = [&](std::string_view stage, double fraction) {
        int percent = static_cast<int>(fraction * 100);
        if (stage == lastStage && percent / 10 == lastPercent / 10) return;
        lastStage = stage;
        lastPercent = percent;
        // %.*s with the view's size, since a string_view need not end in a null character.
        std::fprintf(stderr, "  %6.1f s  %.*s: %d%%\n", elapsed(), static_cast<int>(stage.size()),
                     stage.data(), percent);
    };
    schema::DemoSummary summary;
    // A failure ends the run with the transaction's error text and exit code 1.
    if (schema::generateDemo(*tx, options, progress, &summary) != host::db::kSqlOk) {
        std::cerr << "jxc-demo-gen: " << tx->sqlerrtext() << "\n";
        return 1;
    }
    double seconds = elapsed();
    // The summary goes to stdout while progress and errors go to stderr, so stdout carries only
    // the result.
    std::printf(
        "%s: %lld items, %lld warehouses, %lld suppliers, %lld customers, %lld documents "
        "(%lld lines), %lld flow rows, %lld point-of-sale lines, %lld stock rows in %.1f s\n",
        db.c_str(), static_cast<long long>(summary.items),
        static_cast<long long>(summary.warehouses), static_cast<long long>(summary.suppliers),
        static_cast<long long>(summary.customers), static_cast<long long>(summary.documents),
        static_cast<long long>(summary.documentLines), static_cast<long long>(summary.flowRows),
        static_cast<long long>(summary.posLines), static_cast<long long>(summary.stockRows),
        seconds);
    return 0;
}
