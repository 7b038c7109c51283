#pragma once
// A stored document as a sheet window deletes it: its header (approve_flag)
// and lines, in the tables of its kind. The deletion is one unit of work that
// tests, under the write lock, that the document is still stored, not
// approved and as the window retrieved it, and deletes its lines and header,
// all of it committed or nothing. A failed read or write is the database's
// failure (its text and code), never taken for a document that is not there.

#include <functional>
#include <string>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

class StoredSheets {
  public:
    // The document kind's tables; names of the program, never typed input.
    StoredSheets(db::Transaction& tx, std::string headerTable, std::string lineTable)
        : tx_(tx), headerTable_(std::move(headerTable)), lineTable_(std::move(lineTable)) {}

    enum class State { Missing, Open, Approved };
    // The document as it is stored: not there, not approved, or approved
    // (approve_flag "1"; a null flag is not approved).
    Result<State> state(const std::string& sheet);

    enum class Deletion { Deleted, Approved, Gone, Changed };
    // Deletes `sheet`; `asRetrieved`, asked inside the unit, says whether the
    // stored document is still as the window retrieved it; `alongside` (when
    // given) writes what goes with the deletion in the same unit, before the
    // rows go (a count sheet leaves its count), its failure the deletion's.
    // Gone, Approved and Changed leave everything as it was.
    Result<Deletion> remove(const std::string& sheet,
                            const std::function<Result<bool>()>& asRetrieved,
                            const std::function<Status()>& alongside = {});

  private:
    Status failure() const;

    db::Transaction& tx_;
    std::string headerTable_;
    std::string lineTable_;
};

}  // namespace host::services
