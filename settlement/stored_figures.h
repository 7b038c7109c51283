#pragma once
// The figures a settlement stores, checked before anything is written: the
// database keeps a number exactly only up to 15 significant digits
// (host/db/exact_storage.h), the rule the entry fields and the approval
// already apply. A figure past it would be stored rounded while the run
// reported success; instead the run fails, naming the warehouse, item and
// column, and stores nothing.

#include "host/value/status.h"
#include "settlement/result_buffer.h"

namespace settlement {

// The column's heading as the operator reads it ("销售成本").
const char* numColLabel(NumCol col);

// Ok when the database keeps every number of `buffer` exactly, as stored
// (rounded to four places); else the failure for the first figure it would
// not, in row and column order.
host::Status checkStoredFigures(const ResultBuffer& buffer);

}  // namespace settlement
