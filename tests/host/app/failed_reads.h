#pragma once
// A table of reads checked alike: each read, its first statement failed,
// answers that failure (the injected text and code, StatusCode::Failed), never
// "no row"; the same read without the fault succeeds.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/value/status.h"

namespace host::app::testing {

using NamedRead = std::pair<const char*, std::function<Status()>>;

inline void expectEachFailedReadSaid(db::Transaction& tx, const std::vector<NamedRead>& reads) {
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        tx.faults().failNthStatement(1);
        const Status failed = read();
        tx.faults().clear();
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.code(), StatusCode::Failed);
        EXPECT_EQ(failed.message(), db::FaultInjector::kInjectedText);
        EXPECT_EQ(failed.dbCode(), db::FaultInjector::kInjectedCode);
        // The same read without the fault finds its answer.
        EXPECT_TRUE(read().ok());
    }
}

}  // namespace host::app::testing
