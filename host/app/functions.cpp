/*
 * Implements gfunc's functions, mostly by handing them to services on sqlca_ and turning their
 * Result or Status into the host's codes. Missing values become "", failures become "-1" or -1,
 * and done or not done becomes 1 or 0. show keeps every message in lastMessage_, but displays it
 * only when a UI port is attached. Without one, pub_f_choose_code answers 0 and the progress
 * functions do nothing. pub_f_choose_code also passes its answer through the shared message
 * object's stringParm.
 */
#include "host/app/functions.h"

#include <cctype>

#include "host/app/choose_code.h"
#include "host/app/global.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/services/sheet_numbers.h"
#include "host/services/system_variables.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/message.h"
#include "host/ui/ui_port.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

// The progress range: pub_f_process scales its fraction onto 0 to 100 steps.
constexpr long kProgressSteps = 100;

}  // namespace

Functions::Functions(db::Transaction& sqlca, Global& gvar, const ui::Clock& clock,
                     ui::Message& message, ui::UiPort* ui)
    : sqlca_(sqlca), gvar_(gvar), clock_(clock), message_(message), ui_(ui) {}

std::string Functions::pub_f_xsubs(std::string_view text, std::string_view sep, int64_t pos) const {
    return services::xsubs(text, sep, pos);
}

std::string Functions::pub_f_str2str(const Value& value) const {
    return services::str2str(value);
}

Decimal Functions::pub_f_dec2dec(const Value& value) const {
    return services::dec2dec(value);
}

std::string Functions::pub_f_get_sysvar(std::string_view name) {
    // Not set and a failed read both read as "" (sqlca tells which).
    return services::SystemVariables(sqlca_)
        .get(name)
        .valueOr(std::nullopt)
        .value_or(std::string());
}

int Functions::pub_f_put_sysvar(std::string_view name, std::string_view value) {
    // The Status is reduced to the host's success or failure code; its reason stays in sqlca.
    return db::toInt(services::SystemVariables(sqlca_).put(name, value).ok() ? db::kSqlOk
                                                                             : db::kSqlFailed);
}

Result<std::string> Functions::drawSheetNumber(std::string_view kind) {
    return services::SheetNumbers(sqlca_).draw(kind, clock_.today());
}

std::string Functions::pub_f_get_sheeno(std::string_view kind) {
    // The reason for a failed draw is dropped here; drawSheetNumber keeps it.
    return drawSheetNumber(kind).valueOr(std::string());
}

std::string Functions::pub_f_if_sheetapproved(std::string_view headerTable,
                                              std::string_view sheetNo) {
    const Result<bool> approved = services::isSheetApproved(sqlca_, headerTable, sheetNo);
    // A read that fails must not pass for "not approved": "-1" refuses.
    if (!approved) return "-1";
    return *approved ? "1" : "0";
}

Result<Decimal> Functions::pub_f_get_item_stock(std::string_view branch, std::string_view item) {
    return services::BranchStock(sqlca_).quantity(branch, item);
}

Status Functions::approve(std::string_view sheetNo, std::string_view headerTable) {
    // The approval is stamped with the clock's current time and the logged-in operator's id.
    return services::Approval(sqlca_, clock_.now(), gvar_.operinfo.operid)
        .approve(sheetNo, headerTable);
}

int Functions::pub_f_approve(std::string_view sheetNo, std::string_view headerTable) {
    const Status approved = approve(sheetNo, headerTable);
    if (approved.ok()) return 1;
    show(approved.message(), ui::Icon::Exclamation);
    return 0;
}

void Functions::show(const std::string& text, ui::Icon icon) {
    // The text is kept before the UI check, so it is still recorded when no port is attached.
    lastMessage_ = text;
    if (!ui_) return;
    ui::MessageBoxRequest shape;
    shape.title = gvar_.apptitle;
    shape.text = text;
    shape.icon = icon;
    ui_->messageBox(shape);
}

int Functions::pub_f_choose_code(std::string_view title, std::string_view style,
                                 const services::ChoiceQuery& query, std::string_view keyColumn,
                                 std::string_view returnColumn, std::string_view multiple,
                                 std::string_view filter, std::string_view modify) {
    // Cleared first, so a failed read or a call without a UI leaves stringParm "".
    message_.stringParm.clear();
    Result<services::ChoiceRows> read = services::readChoiceRows(sqlca_, query);
    // A list that cannot be read is said: never an empty list, never taken
    // for "nothing chosen".
    if (!read) {
        show(db::databaseFailure(read.status(), {}, kChoiceListUnread).message(),
             ui::Icon::StopSign);
        return -1;
    }
    // Without a UI, the rows are still read (so a failure is still reported), but the answer is
    // "nothing chosen".
    if (!ui_) return 0;
    ChooseCodeRequest request;
    request.title = title;
    request.style = style;
    request.keyColumn = keyColumn;
    request.returnColumn = returnColumn;
    // Only "Y" or "y" allows choosing several rows; anything else, including "", means one.
    request.multiple = multiple == "Y" || multiple == "y";
    request.filter = filter;
    request.modify = modify;
    request.columns = std::move(read->columns);
    request.rows = std::move(read->rows);

    // The title travels as the dialog's stringParm and the request as its objectParm.
    ui::Message param{std::string(title)};
    param.objectParm = request;
    Value answer = ui_->openDialog(kChooseCodeDialog, param);
    message_.stringParm = services::str2str(answer);
    // A null answer becomes "" through str2str, and so counts as nothing chosen.
    return message_.stringParm.empty() ? 0 : 1;
}

void Functions::pub_f_process_init(std::string_view title) {
    if (ui_) ui_->progressInit(std::string(title), kProgressSteps);
}

void Functions::pub_f_process(std::string_view label, const Decimal& fraction) {
    if (!ui_) return;
    // Example: 0.456 gives 45.6, rounded to 46. Out-of-range fractions are clamped: 1.2 gives 120,
    // clamped to 100, and -0.1 gives 0.
    long position = (fraction * Decimal(kProgressSteps)).rounded(0).toInt64();
    if (position < 0) position = 0;
    if (position > kProgressSteps) position = kProgressSteps;
    ui_->progressStep(position, std::string(label));
}

void Functions::pub_f_process_stop() {
    if (ui_) ui_->progressStop();
}

}  // namespace host::app
