#pragma once
// bi_w_item_input_form: the host's new-item entry, a response window opened
// with "<code>/new" when a code typed on a line names no item. The operator
// enters the item's code, custom code, name, bar code, unit, size, purchase
// and retail price and class; "保存" writes the item (bi_t_item_info, and the
// bar code as a second bar code of the item in bi_t_item_multi_barcode when
// it differs from the item code) in one unit of work.
//
// It closes with the saved item code, also left in the message object's
// stringParm; "取消" or Esc close it with "" (nothing saved). A refused or
// failed save keeps the window open with everything typed.
//
//   sle_item_no      商品编码 (preset with the code when it fits, 13)
//   sle_item_subno   自定义码 (preset with the code, 15)
//   sle_item_name    商品名称 (40)
//   sle_barcode      条码 (20)
//   ddlb_unit        单位: editable list of the units in use (4)
//   sle_item_size    规格 (20)
//   em_price         进价, em_sale_price 零售价: numbers, not negative
//   ddlb_cls         类别: the class tree's classes, "code name"
//   cb_save          保存 (default), cb_cancel 取消 (cancel)

#include <string>

#include "host/ui/buttons.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"

namespace host::app {

class bi_w_item_input_form : public ui::Window {
  public:
    static constexpr const char* kClassName = "bi_w_item_input_form";

    explicit bi_w_item_input_form(ui::Context& context);

    ui::StaticText& st_item_no;
    ui::SingleLineEdit& sle_item_no;
    ui::StaticText& st_item_subno;
    ui::SingleLineEdit& sle_item_subno;
    ui::StaticText& st_item_name;
    ui::SingleLineEdit& sle_item_name;
    ui::StaticText& st_barcode;
    ui::SingleLineEdit& sle_barcode;
    ui::StaticText& st_unit;
    ui::DropDownListBox& ddlb_unit;
    ui::StaticText& st_item_size;
    ui::SingleLineEdit& sle_item_size;
    ui::StaticText& st_price;
    ui::EditMask& em_price;
    ui::StaticText& st_sale_price;
    ui::EditMask& em_sale_price;
    ui::StaticText& st_cls;
    ui::DropDownListBox& ddlb_cls;
    ui::CommandButton& cb_save;
    ui::CommandButton& cb_cancel;

  protected:
    void onOpen(const ui::Message& param) override;
    long onKey(int keyCode) override;

  private:
    void cb_save_clicked();
    void finish(const std::string& itemNo);
    // The item as typed, checked; "" with a message when it cannot be saved.
    bool check(std::string& itemNo);
    // One unit of work; the database error text when it failed, "" when saved.
    std::string write(const std::string& itemNo);
};

}  // namespace host::app
