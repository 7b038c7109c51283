// Stored procedures: C++ functions registered by name and called either
// directly or from "EXECUTE name 'a', 12" text.
#include <exception>

#include "host/db/db_codes.h"
#include "host/db/procedure_call.h"
#include "host/db/transaction.h"

namespace host::db {

namespace {

// Only ASCII A–Z are lowered, so "MyProc" and "MYPROC" share the key "myproc", and other bytes
// must match exactly.
std::string key(std::string_view name) {
    std::string k(name);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return k;
}

}  // namespace

void Transaction::registerProcedure(const std::string& name, Procedure procedure) {
    // Registering a name again replaces the earlier procedure.
    procedures_[key(name)] = std::move(procedure);
}

bool Transaction::hasProcedure(std::string_view name) const {
    return procedures_.find(key(name)) != procedures_.end();
}

SqlCode Transaction::callProcedure(std::string_view name, const std::vector<Value>& args) {
    auto it = procedures_.find(key(name));
    if (it == procedures_.end()) return fail(kDbError, "unknown procedure " + std::string(name));
    SqlCode rc;
    // An std::exception from the procedure becomes a kDbError failure that carries the exception's
    // text.
    try {
        rc = it->second(*this, args);
    } catch (const std::exception& e) {
        return fail(kDbError, "procedure " + std::string(name) + " failed: " + e.what());
    }
    // The status is reset to rc with an empty text, passing on sqlnrows_ as the procedure left it.
    if (rc == kSqlOk || rc == kSqlNotFound) {
        setStatus(rc, 0, "", sqlnrows_);
        return rc;
    }
    // A failure the procedure did not describe itself.
    if (sqlcode_ != kSqlFailed) return fail(kDbError, "procedure " + std::string(name) + " failed");
    return kSqlFailed;
}

SqlCode Transaction::executeProcedureText(std::string_view text) {
    auto call = parseProcedureCall(text);
    // A text that does not parse fails with the reader's message, which includes the position.
    if (!call) return fail(kDbError, "cannot read procedure call: " + call.message());
    return callProcedure(call->name, call->args);
}

}  // namespace host::db
