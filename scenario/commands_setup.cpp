// Fixture and settings: SQL blocks, operator, warehouse, clock, ini keys,
// system variables, gvar fields and database faults.

#include <optional>

#include "host/app/app_env.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/services/system_variables.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "scenario/execution.h"
#include "scenario/script.h"

namespace scenario {

namespace {

// After a settings store changed, gvar reads its settings again, as at login.
void reloadSettings(Execution& x) {
    (void)x.env().host().loadSettings();
    // The context's title follows gvar.apptitle, which the reload may have changed, so it is set
    // only after the settings are read again.
    x.env().context().setAppTitle(x.env().host().gvar.apptitle);
}

}  // namespace

void cmdSql(Execution& x, const Step& step) {
    std::string sql;
    // Every block line is joined with a newline into one script, so the block runs as a single
    // executeScript call and its own line numbers are not passed on.
    for (const auto& [line, text] : step.block) sql += text + "\n";
    host::db::Transaction& tx = x.env().sqlca();
    // The error text is taken before the rollback, so the message reports the script's failure
    // rather than the state the rollback leaves behind.
    if (tx.executeScript(sql) != host::db::kSqlOk) {
        const std::string why = tx.sqlerrtext();
        tx.rollback();
        throw StepFailure{"the SQL block failed and was rolled back: " + why};
    }
    // A failed commit also fails the step, but no rollback is issued for it here.
    if (tx.commit() != host::db::kSqlOk)
        throw StepFailure{"the SQL block could not be committed: " + tx.sqlerrtext()};
}

void cmdSetOperator(Execution& x, const Step& step) {
    host::app::Host& h = x.env().host();
    const std::string& code = step.arg(0);
    // The id is stored even when no operator row has it, so a step can log in an operator who is
    // not on file.
    h.gvar.operinfo.operid = code;
    // The name as the login would show it, when the operator is on file.
    // An operator the table does not hold (or cannot give) has no name.
    const host::Value name =
        x.env()
            .sqlca()
            .selectValue("SELECT oper_name FROM sa_t_operator_i WHERE oper_id = :id",
                         {{"id", host::Value(code)}})
            .valueOr(std::nullopt)
            .value_or(host::Value());
    // valueOr turns a failed query into nullopt, and value_or turns that or a missing row into an
    // empty Value, so neither case throws here.
    h.gvar.operinfo.opername = name.toString();
}

void cmdSetBranch(Execution& x, const Step& step) {
    x.env().host().gvar.g_branch_no = step.arg(0);
}

void cmdSetClock(Execution& x, const Step& step) {
    // rest(0) takes the whole remaining text, so a date and a time separated by a space arrive as
    // one string.
    const std::string text = step.rest(0);
    // The date-time form is tried first: "2026-02-01 14:30:00" is set as it stands, while
    // "2026-02-01" reaches the date branch and gets a default-constructed Time.
    if (auto at = host::DateTime::parse(text)) {
        x.env().clock().set(*at);
    } else if (auto day = host::Date::parse(text)) {
        x.env().clock().set(host::DateTime{*day, host::Time{}});
    } else {
        throw StepFailure{"'" + text +
                          "' is not a date (YYYY-MM-DD) or date-time (YYYY-MM-DD HH:MM:SS)"};
    }
}

void cmdSetIni(Execution& x, const Step& step) {
    const std::string& section = step.arg(0);
    const std::string& key = step.arg(1);
    const std::string value = step.rest(2);
    if (!x.env().ini().write(section, key, value))
        throw StepFailure{"cannot write the ini file " + x.env().ini().path()};
    // Only keys in the application-environment section, matched ignoring case, make gvar read its
    // settings again; keys in any other section are written but not reread.
    if (equalsNoCase(section, host::app::kAppEnvSection)) reloadSettings(x);
}

void cmdSetSysvar(Execution& x, const Step& step) {
    host::services::SystemVariables vars(x.env().sqlca());
    // The value is rest(1), so it may hold spaces.
    if (const host::Status put = vars.put(step.arg(0), step.rest(1)); !put)
        throw StepFailure{"cannot set the system variable " + step.arg(0) + ": " + put.message()};
    reloadSettings(x);
}

void cmdSetGvar(Execution& x, const Step& step) {
    host::app::Global& g = x.env().host().gvar;
    // The field name is lowered for a case-insensitive match, while the error message quotes the
    // name as written.
    const std::string field = lower(step.arg(0));
    const std::string value = step.rest(1);
    if (field == "operid" || field == "operinfo.operid") {
        g.operinfo.operid = value;
    } else if (field == "opername" || field == "operinfo.opername") {
        g.operinfo.opername = value;
    } else if (field == "g_branch_no") {
        g.g_branch_no = value;
    } else if (field == "initfile") {
        g.initfile = value;
    } else {
        bool known = false;
        // The lookup answers only the setting whose name equals `field` ignoring case and returns
        // nullopt for every other name, so one setting changes; `known` shows whether
        // applySettings asked for that name at all.
        g.applySettings({[&](std::string_view name) -> std::optional<std::string> {
            if (lower(name) != field) return std::nullopt;
            known = true;
            return value;
        }});
        if (!known) throw StepFailure{"gvar has no field '" + step.arg(0) + "'"};
        // The title is refreshed because the changed setting may be the one that feeds apptitle.
        x.env().context().setAppTitle(g.apptitle);
    }
}

void cmdFaultNth(Execution& x, const Step& step) {
    const long n = parseNumber(step.arg(0), "the statement number");
    // Zero and negative numbers are refused before the value is narrowed to int.
    if (n < 1) throw StepFailure{"the statement number must be 1 or more"};
    x.env().sqlca().faults().failNthStatement(static_cast<int>(n));
}

void cmdFaultTable(Execution& x, const Step& step) {
    x.env().sqlca().faults().failWritesTo(step.arg(0));
}

void cmdFaultOff(Execution& x, const Step&) {
    x.env().sqlca().faults().clear();
}

}  // namespace scenario
