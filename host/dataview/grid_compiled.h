#pragma once
// The expressions of a definition, parsed and bound to one grid. Private to
// the grid's source files.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"

namespace host::dataview {

struct ResultGrid::Compiled {
    struct ColumnExprs {
        std::shared_ptr<expr::Expression> validation;
        std::shared_ptr<expr::Expression> visible;  // null when a plain flag
        std::shared_ptr<expr::Expression> protect;
        std::shared_ptr<expr::Expression> color;
    };
    struct ComputedExprs {
        std::shared_ptr<expr::Expression> expression;
        std::shared_ptr<expr::Expression> color;
        // Set when the whole expression is one aggregate: its value is the
        // same over the rows it covers and is cached per range.
        std::optional<expr::AggregateRange> aggregate;
        int groupLevel = 0;
    };
    std::vector<ColumnExprs> columns;
    std::vector<ComputedExprs> computed;
    std::vector<std::vector<int>> groupColumns;  // per group level, cumulative column indexes
    // Update: column indexes.
    std::vector<int> updatable;
    std::vector<int> keys;
    int identity = -1;
    std::vector<std::string> dbColumn;  // per column: the column part of table.column
};

// "sum(x for all)", "count(x for group 2)": the range of an expression that
// is a single aggregate call; nullopt for anything else.
std::optional<std::pair<expr::AggregateRange, int>> singleAggregateRange(const std::string& text);

}  // namespace host::dataview
