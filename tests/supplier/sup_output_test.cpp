// What the supplier window makes of a shown result, without a window: the
// count in the status bar, the name and type of an exported file.

#include <gtest/gtest.h>

#include <string>

#include "supplier/sup_output.h"

namespace supplier::testing {
namespace {

using host::dataview::SaveAsFormat;

TEST(SupOutput, TheCountIsWrittenWithThousandsSeparators) {
    const std::pair<long, const char*> cases[] = {
        {0, "记录数：0"},
        {999, "记录数：999"},
        {1000, "记录数：1,000"},
        {123456, "记录数：123,456"},
        {1234567, "记录数：1,234,567"},
        {-1200, "记录数：-1,200"},
    };
    for (const auto& [rows, shown] : cases) EXPECT_EQ(countText(rows), shown) << rows;
}

TEST(SupOutput, TheExportNameNamesSupplierAndPeriodAndNoFolder) {
    EXPECT_EQ(exportName("S001", "202611"), "供应商进销存结算_S001_202611");
    EXPECT_EQ(exportName(" S001 ", ""), "供应商进销存结算_S001");
    EXPECT_EQ(exportName("", "202611"), "供应商进销存结算_202611");
    EXPECT_EQ(exportName("a/b\\c:*?\"<>|", "2026"), "供应商进销存结算_a_b_c________2026");
}

TEST(SupOutput, TheChosenFileTypeGivesTheFormatAndAStrayOneTheNearest) {
    EXPECT_EQ(exportFormat(0), SaveAsFormat::Xlsx);
    EXPECT_EQ(exportFormat(1), SaveAsFormat::Csv);
    EXPECT_EQ(exportFormat(2), SaveAsFormat::CsvGbk);
    EXPECT_EQ(exportFormat(-1), SaveAsFormat::Xlsx);
    EXPECT_EQ(exportFormat(7), SaveAsFormat::CsvGbk);
}

}  // namespace
}  // namespace supplier::testing
