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

}  // namespace

Runner::Runner(const host::ui::WindowRegistry& windows, const host::dataview::Registry& views, std::ostream& out,
               RunnerOptions options)
    : windows_(windows), views_(views), out_(out), options_(options) {}

std::string Runner::summary() const {
    std::string s = std::to_string(total_.passed) + " passed, " + std::to_string(total_.failed) + " failed";
    if (total_.skipped) s += ", " + std::to_string(total_.skipped) + " skipped";
    return s;
}

Tally Runner::runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out_ << path << ": FAILED: cannot read the file\n";
        Tally t;
        t.failed = 1;
        total_ += t;
        return t;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return runText(text.str(), path);
}

Tally Runner::runText(std::string_view text, const std::string& name) {
    Tally tally;
    const Script script = parseScript(text, name);
    auto report = [&](int line, const std::string& what, const std::string& why) {
        out_ << name << ":" << line << ": FAILED: " << what << "\n" << indented(why) << "\n";
    };

    if (!script.errors.empty()) {
        for (const ParseError& e : script.errors) report(e.line, "cannot read the line", e.message);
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
        size_t i = 0;
        bool stopped = false;
        for (; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            std::string failure;
            try {
                step.shape->run(x, step);
            } catch (const StepFailure& f) {
                failure = f.message;
            } catch (const host::ui::ScriptError& e) {
                failure = e.what();
            } catch (const std::exception& e) {
                failure = std::string("error: ") + e.what();
            }
            env->frame().collect();
            if (failure.empty()) {
                ++tally.passed;
                if (options_.verbose) out_ << name << ":" << step.line << ": ok: " << step.text() << "\n";
                continue;
            }
            ++tally.failed;
            report(step.line, step.text(), failure);
            if (step.shape->role != Role::Expect) {
                stopped = true;
                ++i;
                break;
            }
        }
        if (stopped && i < script.steps.size()) {
            tally.skipped = static_cast<int>(script.steps.size() - i);
            out_ << name << ": the " << tally.skipped << " steps after line " << script.steps[i - 1].line
                 << " are skipped\n";
        }
        if (!stopped) {
            const std::vector<std::string> unused = env->ui().unusedAnswers();
            if (!unused.empty()) {
                std::string list = "answers were queued that nothing asked for:";
                for (const std::string& u : unused) list += "\n  " + u;
                report(script.lineCount, "end of file", list);
                ++tally.failed;
            }
        }
    }
    env.reset();

    out_ << (tally.failed ? "FAIL " : "ok   ") << name << " (" << tally.passed << " passed, " << tally.failed
         << " failed";
    if (tally.skipped) out_ << ", " << tally.skipped << " skipped";
    out_ << ")\n";
    total_ += tally;
    return tally;
}

}  // namespace scenario
