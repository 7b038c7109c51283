/*
 * Maps a document kind's code to its operator-read name by scanning a fixed table; the comparison
 * is exact, so a lowercase or unlisted code yields an empty view.
 */
#include "host/services/document_kind_names.h"

namespace host::services {
namespace {

struct KindName {
    std::string_view kind;
    std::string_view name;
};

constexpr KindName kNames[] = {
    {"PI", "验收入库单"}, {"GI", "赠送入库单"}, {"RO", "采购退货单"}, {"RI", "销售退货单"},
    {"JO", "报损单"},     {"KO", "领用单"},     {"OO", "其他单"},     {"IO", "调拨单"},
    {"PD", "盘点录入单"}, {"PO", "采购订单"},
};

}  // namespace

std::string_view documentKindName(std::string_view kind) {
    for (const KindName& k : kNames)
        if (k.kind == kind) return k.name;
    return {};
}

}  // namespace host::services
