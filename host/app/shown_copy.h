#pragma once
// A sheet window's copy of its stored document, read from its header and line
// grids into the columns a document module compares (host/services/
// stored_copy.h): what the approval approves must be what the operator sees,
// and what the deletion deletes what the window retrieved.

#include <cstdint>

#include "host/services/stored_copy.h"

namespace host::dataview {
class ResultGrid;
}

namespace host::app {

// Which rows and values of the line grid are the window's copy. The header
// is the same for both: the fields its save writes, as the window read them
// (retrieved, or written by its last save).
enum class CopyAs : uint8_t {
    // The rows the operator sees (those a filter hides included) with their
    // values now; a row never filled (status New) is none: it is never saved.
    Shown,
    // The rows the window retrieved, with the values it read: the rows the
    // operator took out included, the rows added since left out. The deletion
    // throws the operator's unsaved changes away.
    Retrieved,
};

// Header row `headerRow` of `header` and the lines of `lines`, in the columns
// of `shape`; a grid column is found by the table column it is bound to.
services::ShownCopy copyOfGrids(const dataview::ResultGrid& header, long headerRow,
                                const dataview::ResultGrid& lines,
                                const services::StoredCopyShape& shape, CopyAs as);

}  // namespace host::app
