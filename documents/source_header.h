#pragma once
// The header of a source document a stock document links through voucher_no
// (a purchase order, a wholesale sales sheet, a purchase receipt): what it
// hands over to the document's header, read in one statement.

#include <optional>
#include <string>

#include "documents/sheet_kinds.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace documents {

// The header values a source hands over.
struct SourceHeader {
    host::Value partner;
    host::Value branch;
    host::Value memo;  // null for the sources without a memo
    bool approved = false;
};

// Source `number` of kind `source` (a purchase order written as one, a
// purchase receipt with the receipt's movement letter); nullopt when there is
// no such source (or `source` is None), the database's failure when the read
// failed.
host::Result<std::optional<SourceHeader>> readSourceHeader(host::db::Transaction& tx,
                                                           SourceDocument source,
                                                           const std::string& number);

}  // namespace documents
