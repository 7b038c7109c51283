#include "host/db/postgres/pg_failure.h"

#include <libintl.h>
#include <libpq-fe.h>

#include "host/db/db_codes.h"
#include "host/db/failure_text.h"

namespace host::db::pg {

namespace {

bool starts(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

int64_t codeOf(std::string_view state) {
    if (state.empty() || starts(state, "08") || state == "57P01" || state == "57P02" ||
        state == "57P03")
        return kDbConnectionLost;
    // Another workstation: a serialization failure, a deadlock, a lock not
    // granted within the lock timeout.
    if (state == "40001" || state == "40P01" || state == "55P03") return kDbBusy;
    if (state == "23505") return kDbConstraintUnique;
    if (state == "23502") return kDbConstraintNotNull;
    if (starts(state, "23")) return kDbConstraint;
    if (state == "53100") return kDbFull;
    if (state == "53200") return kDbNoMem;
    if (state == "XX001" || state == "XX002") return kDbCorrupt;
    if (state == "22001" || state == "22003" || state == "54000") return kDbTooBig;
    if (starts(state, "22")) return kDbMismatch;
    if (state == "42501") return kDbPerm;
    if (starts(state, "28")) return kDbLoginRefused;
    if (state == "3D000") return kDbNoSuchDatabase;
    if (state == "25006") return kDbReadOnly;
    if (state == "57014") return kDbInterrupt;
    if (state == "40000" || state == "25P02") return kDbAbort;
    if (starts(state, "58")) return kDbIoErr;
    return kDbError;
}

int64_t connectionCodeOf(std::string_view message) {
    if (message.find("does not exist") != std::string_view::npos &&
        message.find("database") != std::string_view::npos)
        return kDbNoSuchDatabase;
    if (message.find("authentication") != std::string_view::npos ||
        message.find("password") != std::string_view::npos ||
        message.find("role") != std::string_view::npos ||
        message.find("pg_hba.conf") != std::string_view::npos)
        return kDbLoginRefused;
    return kDbServerUnreachable;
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
    for (const char* text : kBroke) {
        for (const std::string_view form :
             {std::string_view(text), std::string_view(dgettext(domain.c_str(), text))}) {
            // The fixed part: up to the first value put in or line break.
            const std::string_view fixed = form.substr(0, form.find_first_of("%\n"));
            if (!fixed.empty() && message.find(fixed) != std::string_view::npos) return true;
        }
    }
    return false;
}

std::string textOf(int64_t code, std::string_view state, std::string_view message) {
    // libpq's messages end in a line break.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    std::string detail;
    if (!state.empty()) detail = std::string(state) + ": ";
    detail += message;
    return describeFailure(code, detail);
}

}  // namespace host::db::pg
