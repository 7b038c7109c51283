#include "host/schema/schema.h"

#include <regex>
#include <string>
#include <utility>

#include "host/db/transaction.h"
#include "host/schema/count_upgrade.h"
#include "host/schema/migration.h"
#include "host/schema/schema_texts.h"
#include "host/schema/till_days.h"

namespace schema {

namespace detail {
// The text of each .sql file of schema/, in run order; written at build time
// into the schema_scripts library (see schema/embed_sql.cmake).
const std::vector<std::pair<std::string_view, std::string_view>>& embeddedScripts();
}  // namespace detail

const std::vector<Script>& scripts() {
    static const std::vector<Script> all = [] {
        std::vector<Script> out;
        for (const auto& [name, sql] : detail::embeddedScripts()) out.push_back({name, sql});
        return out;
    }();
    return all;
}

std::vector<Script> scriptsFor(const host::db::Transaction& tx) {
    // "name.sql" is every engine's, "name.ENGINE.sql" that engine's alone.
    const std::string_view own = tx.engine().scriptSuffix();
    std::vector<Script> out;
    for (const Script& script : scripts()) {
        const std::string_view name = script.name;
        const bool forEveryEngine = name.find('.') == name.rfind('.');
        const bool ownOnly =
            name.size() >= own.size() && name.substr(name.size() - own.size()) == own;
        if (forEveryEngine || ownOnly) out.push_back(script);
    }
    return out;
}

std::vector<std::string> tableNames() {
    static const std::regex createTable(
        R"(CREATE\s+TABLE\s+IF\s+NOT\s+EXISTS\s+([A-Za-z_][A-Za-z0-9_]*))", std::regex::icase);
    std::vector<std::string> names;
    for (const Script& script : scripts()) {
        std::string sql(script.sql);
        for (auto it = std::sregex_iterator(sql.begin(), sql.end(), createTable);
             it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1].str());
    }
    return names;
}

int storedVersion(host::db::Transaction& tx) {
    // A database that cannot be read has no version of its own.
    if (!tx.hasTable("sys_t_schema_version").valueOr(false)) return 0;
    const host::Value v = tx.selectValue("SELECT version FROM sys_t_schema_version WHERE id = 1")
                              .valueOr(std::nullopt)
                              .value_or(host::Value());
    if (v.isNull() || v.type() != host::ValueType::Integer) return 0;
    return static_cast<int>(v.integer());
}

host::Result<bool> isCurrent(host::db::Transaction& tx) {
    const host::Result<bool> hasVersion = tx.hasTable("sys_t_schema_version");
    if (!hasVersion) return hasVersion.status();
    if (!*hasVersion) return false;
    const host::Result<std::optional<host::Value>> version =
        tx.selectValue("SELECT version FROM sys_t_schema_version WHERE id = 1");
    if (!version) return version.status();
    if (version->value_or(host::Value()).toInteger() != kVersion) return false;
    for (const std::string& name : tableNames()) {
        const host::Result<bool> there = tx.hasTable(name);
        if (!there) return there.status();
        if (!*there) return false;
    }
    return true;
}

namespace {

// True when `text` begins with a Chinese character (U+4E00 and up: three
// bytes of UTF-8 from 0xE4).
bool beginsChinese(const std::string& text) {
    return !text.empty() && static_cast<unsigned char>(text[0]) >= 0xE4 &&
           static_cast<unsigned char>(text[0]) <= 0xEF;
}

// The status names what failed, in the operator's words; the database's
// account follows, its English only as a detail in brackets. The unit of work
// rolls back as it ends and keeps this status.
host::db::SqlCode failAndRollBack(host::db::Transaction& tx, const std::string& what) {
    std::string text = what;
    const std::string& detail = tx.sqlerrtext();
    if (beginsChinese(detail)) {
        text += "：" + detail;
    } else if (!detail.empty()) {
        text += "（" + detail + "）";
    }
    return tx.fail(tx.sqldbcode(), text);
}

}  // namespace

host::db::SqlCode create(host::db::Transaction& tx) {
    // One unit of work: the whole schema, or nothing of it. Inside an open
    // unit it joins it, and the unit's opener commits.
    host::db::UnitOfWork unit(tx);
    if (!unit.started()) return failAndRollBack(tx, schema_text::kCannotStart);

    int existing = storedVersion(tx);
    if (tx.sqlcode() == host::db::kSqlFailed)
        return failAndRollBack(tx, schema_text::kCannotReadVersion);
    if (existing > kVersion) {
        return tx.fail(0, schema_text::newerThanProgram(existing));
    }

    // Tables an earlier version made differently are set aside, made anew by
    // the scripts and filled with their rows.
    std::vector<SetAside> aside;
    if (setAsideChangedTables(tx, existing, aside) != host::db::kSqlOk ||
        setAsideCountBackup(tx, existing) != host::db::kSqlOk)
        return failAndRollBack(tx, schema_text::cannotUpgrade(existing));
    for (const Script& script : scriptsFor(tx)) {
        if (tx.executeScript(tx.engine().schemaForm(script.sql)) != host::db::kSqlOk)
            return failAndRollBack(tx, schema_text::scriptFailed(script.name));
    }
    // Version 5: the till day-end sums only the days named as changed; a
    // database of an earlier version names every day its lines hold, so that
    // its first day-end sums them all as every day-end did before. Version 6:
    // a server's day-end looks for sums whose key no line has only in the days
    // marked for it; a database of an earlier version kept no marks (nor of
    // its repairs), so every day that has sums is marked.
    if (refillSetAsideTables(tx, aside) != host::db::kSqlOk ||
        upgradeCounts(tx, existing) != host::db::kSqlOk ||
        (existing > 0 && existing < 5 && nameEveryTillDay(tx) != host::db::kSqlOk) ||
        (existing > 0 && existing < 6 && markEveryStoredTillDayKeysGone(tx) != host::db::kSqlOk))
        return failAndRollBack(tx, schema_text::cannotUpgrade(existing));

    if (tx.execute("INSERT INTO sys_t_schema_version (id, version) VALUES (1, :v) "
                   "ON CONFLICT (id) DO UPDATE SET version = excluded.version "
                   "WHERE sys_t_schema_version.version <> excluded.version",
                   {{":v", host::Value(kVersion)}}) != host::db::kSqlOk)
        return failAndRollBack(tx, schema_text::kCannotRecordVersion);

    if (!unit.commit()) return failAndRollBack(tx, schema_text::kCannotCommit);
    return host::db::kSqlOk;
}

}  // namespace schema
