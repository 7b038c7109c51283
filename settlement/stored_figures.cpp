#include "settlement/stored_figures.h"

#include <cstdint>
#include <string>

#include "host/db/exact_storage.h"

namespace settlement {

namespace {

constexpr const char* kLabels[kNumCols] = {
    "平均进价", "期初数量", "期初金额", "购进数量", "购进金额", "验收数量",
    "验收金额", "销售总量", "平均售价", "销售金额", "批发数量", "批发金额",
    "零售数量", "零售金额", "内调数量", "内调金额", "结存数量", "结存金额",
    "销售成本", "含税毛利", "销售毛利", "盈亏数量", "盈亏金额", "含税销售成本"};

// Below 10^15 units a number of at most four places has at most 15 digits
// however its trailing zeros fall: no need to count them.
constexpr int64_t kSurelyExact = 1000000000000000;

bool keptExactly(const Cell& c) {
    if (!c) return true;
    int64_t units;
    int scale;
    if (c.small(units, scale) && scale <= 4 && units > -kSurelyExact && units < kSurelyExact)
        return true;
    return host::db::storesExactly(c->rounded(4));
}

}  // namespace

const char* numColLabel(NumCol col) {
    return kLabels[col];
}

host::Status checkStoredFigures(const ResultBuffer& buffer) {
    // The period table has no sale_cost_tax; the column stays null there.
    const int columns = buffer.form() == Form::Daily ? kNumCols : kNumCols - 1;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const ResultRow& r = buffer[i];
        for (int c = 0; c < columns; ++c) {
            if (keptExactly(r.n[c])) continue;
            const std::string day =
                buffer.form() == Form::Daily ? "日期[" + r.oper_date + "]" : std::string();
            return host::Status::failure(
                "仓库[" + r.branch_no + "]商品[" + r.item_no + "]" + day + "的" +
                numColLabel(static_cast<NumCol>(c)) + "[" +
                r.n[c]->rounded(4).normalized().toString() + "]超过" +
                std::to_string(host::db::kExactDigits) +
                "位有效数字，数据库不能精确保存，本次结算没有保存任何数据。");
        }
    }
    return {};
}

}  // namespace settlement
