/*
 * Turns what libpq and the server report into the system's failure codes and operator texts.
 * codeOf maps a SQLSTATE first by exact value and then by its two-character class, so the order of
 * its tests decides which code wins. connectionFailureOf does the same for the prose of a
 * connection that could not be made, searching for known phrases in a fixed order. brokeConnection
 * recognises libpq's own texts for a connection lost while in use, in English or in libpq's
 * translation, and textOf joins a code's meaning with the SQLSTATE and message as the detail. The
 * only state kept is the text-domain name, built once.
 */
#include "host/db/postgres/pg_failure.h"

#include <libintl.h>
#include <libpq-fe.h>

#include "host/db/db_codes.h"
#include "host/db/failure_text.h"

namespace host::db::pg {

namespace {

// Only the first prefix.size() characters are compared; substr clamps, so a text shorter than the
// prefix does not match.
bool starts(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// An empty state (no result, so no SQLSTATE), class 08 and the shutdown and crash codes 57P01 to
// 57P03 all read as a lost connection; they are tested first so that a lost connection is never
// read as another kind.
int64_t codeOf(std::string_view state) {
    if (state.empty() || starts(state, "08") || state == "57P01" || state == "57P02" ||
        state == "57P03")
        return kDbConnectionLost;
    // Another workstation: a serialization failure, a deadlock, a lock not
    // granted within the lock timeout.
    if (state == "40001" || state == "40P01" || state == "55P03") return kDbBusy;
    // Each exact code is tested before its class: were the class 23 test first, a unique violation
    // would read as a plain constraint failure.
    if (state == "23505") return kDbConstraintUnique;
    if (state == "23502") return kDbConstraintNotNull;
    if (starts(state, "23")) return kDbConstraint;
    if (state == "53100") return kDbFull;
    if (state == "53200") return kDbNoMem;
    if (state == "XX001" || state == "XX002") return kDbCorrupt;
    // A string too long (22001), a number out of range (22003) and a program limit (54000) read as
    // too big; the rest of class 22 (bad data) reads as a mismatch.
    if (state == "22001" || state == "22003" || state == "54000") return kDbTooBig;
    if (starts(state, "22")) return kDbMismatch;
    if (state == "42501") return kDbNoRight;
    if (starts(state, "28")) return kDbLoginRefused;
    if (state == "3D000") return kDbNoSuchDatabase;
    if (state == "25006") return kDbReadOnly;
    if (state == "57014") return kDbInterrupt;
    // 40000 and 25P02 (a transaction already failed, refusing further statements) read as an
    // aborted unit; 40001 and 40P01 of the same class were taken as busy above.
    if (state == "40000" || state == "25P02") return kDbAbort;
    if (starts(state, "58")) return kDbIoErr;
    // Any state not matched, such as XX000, falls to the generic code.
    return kDbError;
}

namespace {

bool holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// libpq's message for a connection it could not make, by what it says
// (its own words and the server's, in English), and the reason each means.
struct ConnectionKind {
    std::string_view part;
    int64_t code;
    const char* reason;
};
// Searched in this order and the first match wins, so the specific login texts stand before the
// bare "authentication", which would otherwise catch them all.
constexpr ConnectionKind kConnectionKinds[] = {
    {"password authentication failed", kDbLoginRefused,
     "密码不对，请检查 PostgreSQL 的密码文件（~/.pgpass）或环境变量 PGPASSWORD 中的密码"},
    {"no password supplied", kDbLoginRefused,
     "服务器要求密码，但 PostgreSQL 的密码文件（~/.pgpass）和环境变量 PGPASSWORD "
     "中都没有这个角色的密码"},
    {"pg_hba.conf", kDbLoginRefused, "服务器不允许这个角色从本机登录（服务器的 pg_hba.conf）"},
    {"CONNECT privilege", kDbLoginRefused, "这个角色没有连接该数据库的权限（CONNECT）"},
    {"permission denied for database", kDbLoginRefused,
     "这个角色没有连接该数据库的权限（CONNECT）"},
    {"authentication", kDbLoginRefused, "服务器没有通过这个角色的身份验证"},
    {"too many connections", kDbServerUnreachable, "服务器的连接数已满，请稍后再试"},
    {"connection slots", kDbServerUnreachable, "服务器的连接数已满，请稍后再试"},
    {"starting up", kDbServerUnreachable, "服务器正在启动，请稍后再试"},
    {"shutting down", kDbServerUnreachable, "服务器正在关闭，请稍后再试"},
    {"could not translate host name", kDbServerUnreachable,
     "找不到服务器的主机名，请检查数据库地址中的主机"},
    {"timeout expired", kDbServerUnreachable, "连接服务器超时，请检查网络和数据库地址"},
    {"SSL", kDbServerUnreachable, "服务器不接受所要求的加密连接，请检查数据库地址中的 sslmode"},
};

}  // namespace

ConnectionFailure connectionFailureOf(std::string_view message) {
    // "role ... does not exist" and "database ... does not exist".
    if (holds(message, "does not exist")) {
        // A message naming both a role and a database reads as a missing role, since that test
        // comes first; a "does not exist" naming neither falls through to the table.
        if (holds(message, "role"))
            return {kDbLoginRefused,
                    failureMeaning(kDbLoginRefused) + "：服务器上没有这个登录角色"};
        if (holds(message, "database"))
            return {kDbNoSuchDatabase, failureMeaning(kDbNoSuchDatabase)};
    }
    for (const ConnectionKind& kind : kConnectionKinds)
        if (holds(message, kind.part))
            return {kind.code, failureMeaning(kind.code) + "：" + kind.reason};
    // Nothing recognised: read as a server not reached, with the likely causes as the reason.
    return {kDbServerUnreachable,
            failureMeaning(kDbServerUnreachable) +
                "：服务器没有运行，或网络不通，或数据库地址中的主机、端口不对"};
}

bool brokeConnection(std::string_view message) {
    // libpq's own texts for a connection that broke under it.
    static constexpr const char* kClosed =
        "server closed the connection unexpectedly\n\tThis probably means the server terminated "
        "abnormally\n\tbefore or while processing the request.\n";
    static const char* const kBroke[] = {kClosed,
                                         "could not receive data from server: %s\n",
                                         "could not send data to server: %s\n",
                                         "no connection to the server\n",
                                         "connection not open\n",
                                         "SSL SYSCALL error: EOF detected\n",
                                         "SSL SYSCALL error: %s\n",
                                         "SSL connection has been closed unexpectedly\n"};
    // libpq translates them in its own text domain ("libpq5-15").
    static const std::string domain = "libpq5-" + std::to_string(PQlibVersion() / 10000);
    // Each text is tried in English and in translation. Only the fixed part is searched for
    // anywhere in the message: "could not receive data from server: %s\n" matches on "could not
    // receive data from server: ", and kClosed on its first line alone.
    for (const char* text : kBroke) {
        for (const std::string_view form :
             {std::string_view(text), std::string_view(dgettext(domain.c_str(), text))}) {
            // The fixed part: up to the first value put in or line break.
            const std::string_view fixed = form.substr(0, form.find_first_of("%\n"));
            // An empty fixed part (a form starting with '%' or a line break) would match every
            // message, so it is passed over.
            if (!fixed.empty() && message.find(fixed) != std::string_view::npos) return true;
        }
    }
    return false;
}

// State "40001" with message "could not serialize access\n" gives the detail "40001: could not
// serialize access"; with no state the detail is the message alone, with no message the state
// alone.
std::string textOf(int64_t code, std::string_view state, std::string_view message) {
    // libpq's messages end in a line break.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    std::string detail(state);
    if (!state.empty() && !message.empty()) detail += ": ";
    detail += message;
    return describeFailure(code, detail);
}

}  // namespace host::db::pg
