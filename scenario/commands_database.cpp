// Database files other than the scenario's own: a file another program left
// (`database NAME` ... `end`), and the program's session opened on it
// (`expect database refused NAME TEXT`), which must refuse it without
// changing one byte of it.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/app/session.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "scenario/commands.h"
#include "scenario/environment.h"
#include "scenario/execution.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// NAME in the scenario's folder; a name with a folder part is refused.
std::string pathOf(Execution& x, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name == "." || name == "..")
        throw StepFailure{"'" + name + "' is not a plain file name"};
    return (fs::path(x.env().folder()) / name).string();
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The journal mode the file keeps, read without changing it.
std::string journalModeOf(const std::string& path) {
    host::db::Transaction::Options plain;
    plain.wal = false;
    auto tx = host::db::Transaction::connect(path, plain);
    if (!tx) throw StepFailure{"cannot read " + path + ": " + tx.message()};
    const host::Result<std::string> mode = (*tx)->sharingMode();
    if (!mode) throw StepFailure{"the journal mode cannot be read: " + mode.message()};
    return *mode;
}

}  // namespace

void cmdDatabase(Execution& x, const Step& step) {
    const std::string path = pathOf(x, step.arg(0));
    if (fs::exists(path)) throw StepFailure{"the file " + step.arg(0) + " is there already"};
    std::string sql;
    for (const auto& [line, text] : step.block) sql += text + "\n";
    // Made as a program that knows nothing of write-ahead logging leaves it.
    host::db::Transaction::Options plain;
    plain.wal = false;
    auto opened = host::db::Transaction::connect(path, plain);
    if (!opened) throw StepFailure{"cannot make " + path + ": " + opened.message()};
    auto tx = std::move(opened).value();
    host::db::UnitOfWork unit(*tx);
    if (!unit.started() || tx->executeScript(sql) != host::db::kSqlOk || !unit.commit())
        throw StepFailure{"the SQL block of " + step.arg(0) + " failed: " + tx->sqlerrtext()};
}

void cmdExpectDatabaseRefused(Execution& x, const Step& step) {
    const std::string path = pathOf(x, step.arg(0));
    const std::string text = step.rest(1);
    const std::string bytes = bytesOf(path);
    const std::string mode = journalModeOf(path);
    host::app::SessionOptions options;
    options.database = path;
    options.views = &x.env().views();
    std::string error;
    {
        auto session =
            host::app::Session::open(options, x.env().clock(), x.env().ui(), x.env().windows());
        if (session)
            throw StepFailure{"the program opened " + step.arg(0) + " instead of refusing it"};
        error = session.message();
    }
    std::string failure;
    if (error.find(text) == std::string::npos)
        failure += "the refusal was \"" + error + "\", not one with \"" + text + "\"\n";
    if (bytesOf(path) != bytes) failure += "the refusal changed the bytes of the file\n";
    const std::string after = journalModeOf(path);
    if (after != mode)
        failure += "the refusal changed the journal mode from " + mode + " to " + after + "\n";
    if (fs::exists(path + "-wal")) failure += "the refusal left a write-ahead log beside it\n";
    if (!failure.empty()) {
        failure.pop_back();
        throw StepFailure{failure};
    }
}

}  // namespace scenario
