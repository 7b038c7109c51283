#include "scenario/runner.h"

#include <filesystem>
#include <ostream>
#include <utility>

#include "host/ui/frame.h"
#include "host/ui/scripted_ui.h"
#include "scenario/commands.h"
#include "scenario/environment.h"
#include "scenario/execution.h"
#include "scenario/folder_bounds.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"

namespace scenario {

namespace {

// Indents every line after the first of a multi-line message.
std::string indented(const std::string& text) {
    std::string out = "    ";
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}

host::Result<std::string> readFile(const std::string& path) {
    return readRegularFile(path);
}

// One file's run: its steps, what it reports, and its tally.
class FileRun {
  public:
    FileRun(std::ostream& out, const RunnerOptions& options, const std::string& name)
        : out_(out), options_(options), name_(name) {}

    [[nodiscard]] const Tally& tally() const { return tally_; }

    // A file with lines that cannot be read runs none of its steps.
    void reportBadLines(const Script& script) {
        for (const ParseError& e : script.errors)
            reportAt(e.file, e.line, "cannot read the line", e.message);
        tally_.failed = static_cast<int>(script.errors.size());
        tally_.skipped = static_cast<int>(script.steps.size());
        out_ << name_ << ": not run (" << script.errors.size() << " bad lines)\n";
    }

    void reportNoEnvironment(const Script& script, const std::string& why) {
        reportAt(name_, 1, "cannot set up the scenario", why);
        tally_.failed = 1;
        tally_.skipped = static_cast<int>(script.steps.size());
    }

    // Runs the steps in order until one that stops the file; a file that
    // ran to its end must have used every answer queued for it.
    void runSteps(const Script& script, Environment& env) {
        Execution x(env);
        x.scenarioFolder = std::filesystem::path(name_).parent_path().string();
        // Steps of `respond` and `on yield` blocks run through here too,
        // inside the action that opened the window or yielded.
        x.runStep = [&](const Step& step) { return runStep(x, env, step); };
        size_t i = 0;
        while (i < script.steps.size()) {
            if (!x.runStep(script.steps[i++])) {
                reportSkipped(script, i);
                x.runStep = nullptr;
                return;
            }
        }
        checkAnswersUsed(script, env, x);
        x.runStep = nullptr;
    }

    void printSummary() {
        out_ << (tally_.failed ? "FAIL " : "ok   ") << name_ << " (" << tally_.passed << " passed, "
             << tally_.failed << " failed";
        if (tally_.skipped) out_ << ", " << tally_.skipped << " skipped";
        out_ << ")\n";
    }

  private:
    void reportAt(const std::string& file, int line, const std::string& what,
                  const std::string& why) {
        out_ << file << ":" << line << ": FAILED: " << what << "\n" << indented(why) << "\n";
    }

    // Runs one step, reports it, and tells whether the file goes on.
    bool runStep(Execution& x, Environment& env, const Step& step) {
        std::string failure;
        bool reported = false;
        try {
            step.shape->run(x, step);
        } catch (const StepsStopped&) {
            reported = true;  // a step inside it failed and was reported
        } catch (const StepFailure& f) {
            failure = f.message;
        } catch (const host::ui::ScriptError& e) {
            failure = e.what();
        } catch (const std::exception& e) {
            failure = std::string("error: ") + e.what();
        }
        env.frame().collect();
        if (reported) return false;
        if (failure.empty()) {
            ++tally_.passed;
            if (options_.verbose)
                out_ << step.file << ":" << step.line << ": ok: " << step.text() << "\n";
            return true;
        }
        ++tally_.failed;
        reportAt(step.file, step.line, step.text(), failure);
        return step.shape->role == Role::Expect;
    }

    // The steps from `next` on are not run after the one before stopped.
    void reportSkipped(const Script& script, size_t next) {
        if (next >= script.steps.size()) return;
        tally_.skipped = static_cast<int>(script.steps.size() - next);
        const Step& last = script.steps[next - 1];
        out_ << name_ << ": the " << tally_.skipped << " steps after "
             << (last.file == name_ ? "" : last.file + " ") << "line " << last.line
             << " are skipped\n";
    }

    void checkAnswersUsed(const Script& script, Environment& env, Execution& x) {
        std::vector<std::string> unused = env.ui().unusedAnswers();
        for (std::string& y : x.unusedYields()) unused.push_back(std::move(y));
        if (unused.empty()) return;
        std::string list = "answers were queued that nothing asked for:";
        for (const std::string& u : unused) list += "\n  " + u;
        reportAt(name_, script.lineCount, "end of file", list);
        ++tally_.failed;
    }

    std::ostream& out_;
    const RunnerOptions& options_;
    const std::string& name_;
    Tally tally_;
};

}  // namespace

Runner::Runner(const host::ui::WindowRegistry& windows, const host::dataview::Registry& views,
               std::ostream& out, RunnerOptions options)
    : windows_(windows), views_(views), out_(out), options_(std::move(options)) {}

std::string Runner::summary() const {
    std::string s =
        std::to_string(total_.passed) + " passed, " + std::to_string(total_.failed) + " failed";
    if (total_.skipped) s += ", " + std::to_string(total_.skipped) + " skipped";
    return s;
}

Tally Runner::runFile(const std::string& path) {
    auto text = readFile(path);
    if (!text) {
        out_ << path << ": FAILED: " << text.message() << "\n";
        Tally t;
        t.failed = 1;
        total_ += t;
        return t;
    }
    return runText(*text, path);
}

Tally Runner::runText(std::string_view text, const std::string& name) {
    const Script script = parseScript(text, name, readFile);
    FileRun run(out_, options_, name);
    if (!script.errors.empty()) {
        run.reportBadLines(script);
    } else if (auto env = Environment::create(windows_, views_, options_.database); !env) {
        run.reportNoEnvironment(script, env.message());
    } else {
        std::unique_ptr<Environment> environment = std::move(env).value();
        run.runSteps(script, *environment);
        environment.reset();  // its windows and database go before the summary is printed
        run.printSummary();
    }
    total_ += run.tally();
    return run.tally();
}

}  // namespace scenario
