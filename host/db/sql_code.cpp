/*
 * Prints a SqlCode as its name with its number; a value outside the three names prints as just the
 * number, in parentheses.
 */
#include "host/db/sql_code.h"

#include <ostream>

namespace host::db {

std::ostream& operator<<(std::ostream& out, SqlCode code) {
    switch (code) {
        case SqlCode::Ok:
            return out << "kSqlOk (0)";
        case SqlCode::NotFound:
            return out << "kSqlNotFound (100)";
        case SqlCode::Failed:
            return out << "kSqlFailed (-1)";
    }
    return out << "SqlCode (" << toInt(code) << ")";
}

}  // namespace host::db
