// Which database jxc opens when started.

#include "app/database_choice.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <map>
#include <string>

#include "gui/qt_text.h"
#include "host/db/address.h"
#include "host/ui/ini_file.h"

namespace app {

using gui::fromQ;
using gui::toQ;

// One default database for scripts/run and jxc: --db, else $JXC_DB (a file
// or a server's address, host/db/address.h), else the server the [database]
// section of jxc.ini in the user's data directory names, else jxc.db there.
// A [database] section holding a password is refused (said on the terminal,
// "" answered): the password comes from PostgreSQL's password file or
// PGPASSWORD.
std::optional<host::db::Address> databaseAddress(const QCommandLineParser& parser) {
    QString db = parser.value("db");
    if (db.isEmpty()) db = QString::fromLocal8Bit(qgetenv("JXC_DB"));
    if (!db.isEmpty()) return host::db::Address(fromQ(db));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const std::string iniPath = fromQ(folder + "/jxc.ini");
    if (QFileInfo::exists(toQ(iniPath))) {
        const host::ui::IniFile ini(iniPath);
        std::map<std::string, std::string> settings;
        for (const char* key : {"host", "port", "dbname", "user", "sslmode", "password"})
            if (std::string v = ini.read("database", key, ""); !v.empty()) settings[key] = v;
        const host::Result<std::string> server = host::db::serverAddressOf(settings);
        if (!server) {
            std::fprintf(stderr, "jxc: %s\n", server.message().c_str());
            return std::nullopt;
        }
        if (!server->empty()) return host::db::Address(*server);
    }
    return host::db::Address(fromQ(folder + "/jxc.db"));
}

}  // namespace app
