#pragma once
// gfunc: the host's common functions object (type pub_u_func), with the
// functions' own names. It works on the application's transaction, reads the
// clock for dates, the global object for the operator, and reaches the
// operator through the UI port (when one is attached; without one, messages
// are kept in lastMessage() and dialogs answer "").

#include <cstdint>
#include <string>
#include <string_view>

#include "host/services/approval.h"
#include "host/services/choice_rows.h"
#include "host/value/decimal.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}
namespace host::ui {
enum class Icon;
class Clock;
class UiPort;
struct Message;
}  // namespace host::ui

namespace host::app {

class Global;

class Functions {
  public:
    Functions(db::Transaction& sqlca, Global& gvar, const ui::Clock& clock, ui::Message& message,
              ui::UiPort* ui = nullptr);

    void attachUi(ui::UiPort* ui) { ui_ = ui; }

    // Field `pos` (from 1) of `text` split at `sep`; "" when out of range.
    [[nodiscard]] std::string pub_f_xsubs(std::string_view text, std::string_view sep,
                                          int64_t pos) const;
    // Null-safe copies: null gives "" and 0.
    [[nodiscard]] std::string pub_f_str2str(const Value& value) const;
    [[nodiscard]] Decimal pub_f_dec2dec(const Value& value) const;

    // System variables: "" when not set.
    std::string pub_f_get_sysvar(std::string_view name);
    // 0 stored, -1 failed, the error in sqlca (see SystemVariables for the
    // unit of work and the stock-lock backup).
    int pub_f_put_sysvar(std::string_view name, std::string_view value);

    // The next number of `kind` drawn on sqlca (see SheetNumbers), or why
    // none could be had.
    Result<std::string> drawSheetNumber(std::string_view kind);
    // The same, "" when none could be drawn.
    std::string pub_f_get_sheeno(std::string_view kind);
    // "1" when the stored sheet is approved, "0" when it is not (also when
    // missing), "-1" when the read failed (sqlca holds the error): callers
    // refuse on anything but "0".
    std::string pub_f_if_sheetapproved(std::string_view headerTable, std::string_view sheetNo);
    // Book stock of the item in the warehouse; 0 when there is none. A read
    // that failed is the failure, never 0.
    Result<Decimal> pub_f_get_item_stock(std::string_view branch, std::string_view item);

    // 1 approved, 0 not: the reason is shown to the operator (exclamation box
    // titled with apptitle) and kept in lastMessage().
    int pub_f_approve(std::string_view sheetNo, std::string_view headerTable);
    // The same without showing anything: the failure's message is the reason.
    Status approve(std::string_view sheetNo, std::string_view headerTable);

    // Generic choice dialog over the rows of `query` (a SELECT and the values
    // of its parameters: no value is written into its text). The answer goes
    // to the message object's stringParm ("" when nothing was chosen); returns
    // 1 when something was chosen, 0 when not, -1 when the query failed: the
    // failure ("读取选择列表失败：" and the database's reason) is then shown
    // to the operator and kept in lastMessage(), and no dialog opens.
    int pub_f_choose_code(std::string_view title, std::string_view style,
                          const services::ChoiceQuery& query, std::string_view keyColumn,
                          std::string_view returnColumn, std::string_view multiple,
                          std::string_view filter = {}, std::string_view modify = {});

    // The host progress indicator; `fraction` from 0 to 1.
    void pub_f_process_init(std::string_view title);
    void pub_f_process(std::string_view label, const Decimal& fraction);
    void pub_f_process_stop();

    // The last message shown (or that would have been shown without a UI).
    [[nodiscard]] const std::string& lastMessage() const { return lastMessage_; }

  private:
    void show(const std::string& text, ui::Icon icon);

    db::Transaction& sqlca_;
    Global& gvar_;
    const ui::Clock& clock_;
    ui::Message& message_;
    ui::UiPort* ui_;
    std::string lastMessage_;
};

using pub_u_func = Functions;

}  // namespace host::app
