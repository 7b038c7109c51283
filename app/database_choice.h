#pragma once
// Which database jxc opens: --db, else $JXC_DB (a file or a server's address,
// host/db/address.h), else the server the [database] section of jxc.ini in
// the user's data directory names, else jxc.db there.

#include <QCommandLineParser>

#include <optional>

#include "host/db/address.h"

namespace app {

// The database's address, read here once and handed on as it is; nothing
// (the reason said on the terminal) when the [database] section cannot be
// used.
std::optional<host::db::Address> databaseAddress(const QCommandLineParser& parser);

}  // namespace app
