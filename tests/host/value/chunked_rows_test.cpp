// Chunked rows: rows never move while others are appended, and recycled
// rows give their memory to the rows appended next.
#include "host/value/chunked_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counted {
    static inline int alive = 0;
    std::string text = "new";
    int value = 7;
    Counted() { ++alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --alive; }
};

// Four rows a chunk: 300 rows take the plain chunks and several slabs.
TEST(ChunkedRows, RecycledRowsAreDestroyedAndTheirMemoryServesTheNextRows) {
    {
        host::ChunkedRows<Counted, 4> rows;
        std::vector<const Counted*> at;
        for (int i = 0; i < 300; ++i) {
            Counted& r = rows.emplace_back();
            r.text = "row " + std::to_string(i);
            r.value = i;
            at.push_back(&r);
        }
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(&rows[static_cast<size_t>(i)], at[static_cast<size_t>(i)]);
            ASSERT_EQ(rows[static_cast<size_t>(i)].value, i);
        }
        EXPECT_EQ(Counted::alive, 300);

        rows.recycle();
        EXPECT_EQ(Counted::alive, 0);
        EXPECT_TRUE(rows.empty());
        // Fewer rows, then more than before: the first 300 in the same places,
        // each a new row.
        for (int i = 0; i < 310; ++i) {
            const Counted& r = rows.emplace_back();
            if (i < 300) {
                EXPECT_EQ(&r, at[static_cast<size_t>(i)]) << i;
            }
            EXPECT_EQ(r.text, "new");
            EXPECT_EQ(r.value, 7);
        }
        EXPECT_EQ(rows.size(), 310u);
        EXPECT_EQ(Counted::alive, 310);
        rows.clear();
        EXPECT_EQ(Counted::alive, 0);
        rows.emplace_back().value = 1;
        EXPECT_EQ(rows[0].value, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
