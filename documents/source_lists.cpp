/*
 * Builds what the choice dialog needs for each kind's source list: a statement with its bound
 * parameters, a row filter and heading changes. sourceListWindow turns the look-back days into two
 * date texts. windowParams binds those texts into every list through the shared date condition.
 * sourceList picks one of three statements from the kind's source document.
 */
#include "documents/source_lists.h"
#include "host/value/ascii.h"

#include <cctype>

#include "documents/sheet_kinds.h"

namespace documents {
namespace {

// The look-back's ends, bound as :list_start and :list_end.
constexpr const char* kDateCondition = "and oper_date >= :list_start and oper_date <= :list_end ";

// These names must match the :list_start and :list_end placeholders in kDateCondition.
host::db::Params windowParams(const ListWindow& window) {
    return {{"list_start", host::Value(window.start)}, {"list_end", host::Value(window.end)}};
}

}  // namespace

ListWindow sourceListWindow(int queryDay, const host::Date& today) {
    // For example, queryDay 7 on day D gives "D-7 00:00:00" through "D+1 00:00:00", so all of
    // today falls inside. With queryDay 0 the start moves back 30 days.
    const int back = queryDay > 0 ? queryDay : 30;
    return {today.addDays(-back).toString() + " 00:00:00",
            today.addDays(1).toString() + " 00:00:00"};
}

std::optional<SourceList> sourceList(std::string_view kind, std::string_view supplier,
                                     const ListWindow& window) {
    const SourceDocument source = kindOrNone(findSheetKindExact(kind)).source;
    host::db::Params params = windowParams(window);
    if (source == SourceDocument::PurchaseOrder) {
        // A blank or all-blank supplier binds no sup_no, and the "1 = 1" condition keeps orders of
        // every supplier.
        const bool anySupplier = host::trimBlanks(supplier).empty();
        if (!anySupplier) params.emplace_back("sup_no", host::Value(supplier));
        SourceList list;
        list.query = {std::string("SELECT CASE order_status WHEN '2' THEN '全部进货' "
                                  "WHEN '1' THEN '部分进货' ELSE '未进货' END AS order_status1, "
                                  "sheet_no, sup_no, oper_date, total_amount, oper_id, valid_date "
                                  "FROM co_t_order_main "
                                  "WHERE (approve_flag = '1' and trans_no = 'P') and (") +
                          (anySupplier ? "1 = 1" : "sup_no = :sup_no") + ") " + kDateCondition,
                      std::move(params)};
        // The dialog's filter drops orders whose valid_date is before yesterday. It also drops
        // those whose order_status is '2', matched through the label the CASE gives that status.
        list.filter =
            "date(valid_date)  >= RelativeDate(today(), -1) and (order_status1 <> '全部进货')";
        list.modify = "order_status1_t.text='订单状态' sup_no_t.text='供应商' sheet_no.width='600'";
        return list;
    }
    if (source == SourceDocument::SalesSheet) {
        return SourceList{{std::string("SELECT sheet_no, cust_no, oper_date, total_amount, oper_id "
                                       "FROM sm_t_salesheet WHERE (approve_flag = '1') ") +
                               kDateCondition,
                           std::move(params)},
                          "",
                          ""};
    }
    if (source == SourceDocument::PurchaseReceipt) {
        // The receipt letter comes from purchaseReceiptLetter, as in readSourceHeader, so the list
        // and a typed number select the same trans_no.
        params.emplace_back("receipt_letter", host::Value(purchaseReceiptLetter()));
        return SourceList{
            {std::string("SELECT sheet_no, supcust_no, oper_date, total_amount, "
                         "oper_id FROM ic_t_inout_store_master "
                         "WHERE (approve_flag = '1' and trans_no = :receipt_letter) ") +
                 kDateCondition,
             std::move(params)},
            "",
            ""};
    }
    // Any other source kind, None included, offers no list.
    return std::nullopt;
}

}  // namespace documents
