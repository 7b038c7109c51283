#pragma once
// ic_w_check_inputqty: the "盘点数量" dialog, a response window in which the
// operator types the quantity to add to an item already on the count sheet.
//
//   st_1  "本次累加数量："
//   em_1  numeric field, "1" preset and selected, so typing replaces it
//   cb_1  "确定", the default button (Enter)
//
// It closes with a number, also left in the host's message object
// (numberParm): "确定" / Enter hand back the field's value (null when the
// field does not read as a number), Esc hands back 0. Closed through the
// title bar it hands back nothing (null).

#include <optional>

#include "host/ui/buttons.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "host/value/decimal.h"
#include "host/value/value.h"

namespace stockcheck {

class ic_w_check_inputqty : public host::ui::Window {
  public:
    static constexpr const char* kClassName = "ic_w_check_inputqty";

    explicit ic_w_check_inputqty(host::ui::Context& context);

    host::ui::StaticText& st_1;
    host::ui::EditMask& em_1;
    host::ui::CommandButton& cb_1;

  protected:
    void onOpen(const host::ui::Message& param) override;
    long onKey(int keyCode) override;

  private:
    void cb_1_clicked();
    void closeWith(const host::Value& quantity);
};

// Opens the dialog from `opener` and waits for it: the quantity to add, or
// nullopt when nothing is to be added (Esc, 0, a negative or unreadable
// number, the dialog closed without an answer).
std::optional<host::Decimal> askAddedQuantity(host::ui::Window& opener);

}  // namespace stockcheck
