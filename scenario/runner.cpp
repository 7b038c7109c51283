#include "scenario/runner.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "host/ui/frame.h"
#include "host/ui/scripted_ui.h"
#include "scenario/commands.h"
#include "scenario/environment.h"
#include "scenario/execution.h"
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

bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

Runner::Runner(const host::ui::WindowRegistry& windows, const host::dataview::Registry& views,
               std::ostream& out, RunnerOptions options)
    : windows_(windows), views_(views), out_(out), options_(options) {}

std::string Runner::summary() const {
    std::string s =
        std::to_string(total_.passed) + " passed, " + std::to_string(total_.failed) + " failed";
    if (total_.skipped) s += ", " + std::to_string(total_.skipped) + " skipped";
    return s;
}

Tally Runner::runFile(const std::string& path) {
    std::string text;
    std::string error;
    if (!readFile(path, text, error)) {
        out_ << path << ": FAILED: " << error << "\n";
        Tally t;
        t.failed = 1;
        total_ += t;
        return t;
    }
    return runText(text, path);
}

Tally Runner::runText(std::string_view text, const std::string& name) {
    Tally tally;
    const Script script = parseScript(text, name, readFile);
    auto reportAt = [&](const std::string& file, int line, const std::string& what,
                        const std::string& why) {
        out_ << file << ":" << line << ": FAILED: " << what << "\n" << indented(why) << "\n";
    };
    auto report = [&](int line, const std::string& what, const std::string& why) {
        reportAt(name, line, what, why);
    };

    if (!script.errors.empty()) {
        for (const ParseError& e : script.errors)
            reportAt(e.file, e.line, "cannot read the line", e.message);
        tally.failed = static_cast<int>(script.errors.size());
        tally.skipped = static_cast<int>(script.steps.size());
        out_ << name << ": not run (" << script.errors.size() << " bad lines)\n";
        total_ += tally;
        return tally;
    }

    std::string error;
    std::unique_ptr<Environment> env = Environment::create(windows_, views_, &error);
    if (!env) {
        report(1, "cannot set up the scenario", error);
        tally.failed = 1;
        tally.skipped = static_cast<int>(script.steps.size());
        total_ += tally;
        return tally;
    }

    {
        Execution x(*env);
        // Runs one step, reports it, and tells whether the file goes on.
        // Steps of `respond` and `on yield` blocks run through here too,
        // inside the action that opened the window or yielded.
        x.runStep = [&](const Step& step) {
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
            env->frame().collect();
            if (reported) return false;
            if (failure.empty()) {
                ++tally.passed;
                if (options_.verbose)
                    out_ << step.file << ":" << step.line << ": ok: " << step.text() << "\n";
                return true;
            }
            ++tally.failed;
            reportAt(step.file, step.line, step.text(), failure);
            return step.shape->role == Role::Expect;
        };
        size_t i = 0;
        bool stopped = false;
        for (; i < script.steps.size(); ++i) {
            if (!x.runStep(script.steps[i])) {
                stopped = true;
                ++i;
                break;
            }
        }
        if (stopped && i < script.steps.size()) {
            tally.skipped = static_cast<int>(script.steps.size() - i);
            const Step& last = script.steps[i - 1];
            out_ << name << ": the " << tally.skipped << " steps after "
                 << (last.file == name ? "" : last.file + " ") << "line " << last.line
                 << " are skipped\n";
        }
        if (!stopped) {
            std::vector<std::string> unused = env->ui().unusedAnswers();
            for (std::string& y : x.unusedYields()) unused.push_back(std::move(y));
            if (!unused.empty()) {
                std::string list = "answers were queued that nothing asked for:";
                for (const std::string& u : unused) list += "\n  " + u;
                report(script.lineCount, "end of file", list);
                ++tally.failed;
            }
        }
        x.runStep = nullptr;
    }
    env.reset();

    out_ << (tally.failed ? "FAIL " : "ok   ") << name << " (" << tally.passed << " passed, "
         << tally.failed << " failed";
    if (tally.skipped) out_ << ", " << tally.skipped << " skipped";
    out_ << ")\n";
    total_ += tally;
    return tally;
}

}  // namespace scenario
