// The parts of a server's address, read by libpq's own parser.

#include <libpq-fe.h>

#include <string>

#include "host/db/address.h"

namespace host::db {

namespace {

// The address's keywords and values; nullptr when libpq cannot read it.
PQconninfoOption* partsOf(std::string_view address) {
    char* error = nullptr;
    // Its error text is freed at once; the null result alone marks an unreadable address.
    PQconninfoOption* parts = PQconninfoParse(std::string(address).c_str(), &error);
    if (error) PQfreemem(error);
    return parts;
}

}  // namespace

bool Address::holdsPassword() const {
    if (!onServer()) return false;
    PQconninfoOption* parts = partsOf(text_);
    bool holds = false;
    // A password counts only with a non-empty value; a null list ends the loop at once.
    for (PQconninfoOption* p = parts; p && p->keyword; ++p)
        if (std::string_view(p->keyword) == "password" && p->val && *p->val) holds = true;
    PQconninfoFree(parts);
    return holds;
}

std::string Address::shown() const {
    if (!onServer()) return text_;
    PQconninfoOption* parts = partsOf(text_);
    // An unreadable address shows only its scheme, so none of its text reaches the operator.
    if (!parts) return "postgresql://…";
    std::string user, host, port, dbname;
    for (PQconninfoOption* p = parts; p->keyword; ++p) {
        const std::string_view key = p->keyword;
        const std::string value = p->val ? p->val : "";
        if (key == "user") user = value;
        if (key == "host") host = value;
        if (key == "port") port = value;
        if (key == "dbname") dbname = value;
    }
    PQconninfoFree(parts);
    std::string shown = "postgresql://";
    if (!user.empty()) shown += user + "@";
    shown += host;
    if (!port.empty()) shown += ":" + port;
    return shown + "/" + dbname;
}

}  // namespace host::db
