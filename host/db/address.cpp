/*
 * Turns an address text into its kind by its scheme, and builds a PostgreSQL address in libpq's
 * URI form from the keys of a settings section. serverAddressOf checks every key before building
 * anything. It answers an empty string when neither host nor dbname is given. Each user, host,
 * port and dbname part goes through encoded, so a reserved character inside it stays inside that
 * part. A Unix socket's folder is moved out of the authority into the query as host=.
 */
#include "host/db/address.h"

namespace host::db {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// `text` as one part of a URI: letters, digits and "-._~" as they are,
// every other byte as %XX.
std::string encoded(std::string_view text) {
    // Each byte is split into its two halves, each used as an index here: '/' (0x2F) becomes
    // "%2F".
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// Only these two schemes make a server; any other text, including an empty one, keeps kind_'s
// default File.
Address::Address(std::string text) : text_(std::move(text)) {
    if (startsWith(text_, "postgresql://") || startsWith(text_, "postgres://"))
        kind_ = Kind::Server;
}

Result<std::string> serverAddressOf(const std::map<std::string, std::string>& settings) {
    auto get = [&](const char* key) {
        auto it = settings.find(key);
        return it == settings.end() ? std::string() : it->second;
    };
    // The checks run before any value is read, so a password is refused even when the section
    // names no server; the map walks its keys in sorted order, so the first of several unknown
    // keys by that order is the one named.
    for (const auto& [key, value] : settings) {
        if (key == "password")
            return Status::failure(
                "jxc.ini 的 [database] 中不能写数据库的密码：请把密码写在 PostgreSQL 的密码文件"
                "（~/.pgpass）中，或放在环境变量 PGPASSWORD 中");
        if (key != "host" && key != "port" && key != "dbname" && key != "user" && key != "sslmode")
            return Status::failure("jxc.ini 的 [database] 中有不认识的设置 " + key +
                                   "（可用的是 host、port、dbname、user、sslmode）");
    }
    const std::string host = get("host");
    const std::string dbname = get("dbname");
    // No host and no dbname is not a failure: the empty text tells the caller to use the file.
    if (host.empty() && dbname.empty()) return std::string();
    std::string uri = "postgresql://";
    if (const std::string user = get("user"); !user.empty()) uri += encoded(user) + "@";
    // A Unix socket's folder goes as a parameter: a path is no host name.
    const bool socket = !host.empty() && host[0] == '/';
    if (!socket) uri += encoded(host);
    if (const std::string port = get("port"); !port.empty()) uri += ":" + encoded(port);
    uri += "/" + encoded(dbname);
    std::string query;
    if (socket) query += "host=" + encoded(host);
    if (const std::string ssl = get("sslmode"); !ssl.empty())
        query += (query.empty() ? "" : "&") + std::string("sslmode=") + encoded(ssl);
    if (!query.empty()) uri += "?" + query;
    return uri;
}

}  // namespace host::db
