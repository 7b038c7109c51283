// The stored figures as the save compares them with the result rows: a
// number read back and a result cell meet in units of 0.0001, exactly; a
// text that is no such number never reads as one (its row is written).

#include "settlement/stored_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace settlement {
namespace {

TEST(StoredRowsUnits, NumbersReadBackAsTheirUnitsOfFourPlaces) {
    struct Case {
        const char* text;
        std::optional<int64_t> units;
    };
    const Case cases[] = {
        {"0", 0},
        {"0.0000", 0},
        {"-0.0001", -1},
        {"693.6000", 6936000},
        {"693.6", 6936000},
        {"12", 120000},
        {"-12.5", -125000},
        {"123456789012.3456", 1234567890123456},
        {"99999999999999.9999", 999999999999999999},  // 18 digits: the most that fit
        {"100000000000000.0000", std::nullopt},       // 19 digits
        {"1.23450", 12345},                           // a fifth place of zero
        {"1.23456", std::nullopt},                    // a fifth place is not kept
        {"", std::nullopt},
        {"-", std::nullopt},
        {"NaN", std::nullopt},
        {"1e5", std::nullopt},
        {"1.2.3", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t units = -7;
        const bool read = StoredRows::unitsOfText(c.text, units);
        EXPECT_EQ(read, c.units.has_value());
        if (c.units) {
            EXPECT_EQ(units, *c.units);
        }
    }
}

TEST(StoredRowsUnits, ACellMeetsTheNumberTheSaveStoresForIt) {
    struct Case {
        const char* value;  // nullptr: a null cell
        std::optional<int64_t> units;
    };
    const Case cases[] = {
        {nullptr, std::nullopt},
        {"0", 0},
        {"3.33335", 33334},  // stored rounded half away from zero
        {"-3.33335", -33334},
        {"23.931623931623931624", 239316},
        {"1.5", 15000},
        {"-0.00004", 0},
        {"123456789012.3456", 1234567890123456},
        {"99999999999999999999.5", std::nullopt},  // past 64 bits of units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "null");
        Cell cell;
        if (c.value) cell = *host::Decimal::parse(c.value);
        int64_t units = -7;
        const bool read = StoredRows::unitsOfCell(cell, units);
        EXPECT_EQ(read, c.units.has_value());
        if (c.units) {
            EXPECT_EQ(units, *c.units);
        }
    }
}

}  // namespace
}  // namespace settlement
