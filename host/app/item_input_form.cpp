/*
 * Implements the new-item response window: the constructor lays out nine label/field rows and two
 * buttons, onOpen checks the operator's right, presets the codes from the message and fills the
 * unit and class lists, and a save click runs check, then write, then finish. check must pass
 * before write, since write reads the prices assuming they parse; finish is the only exit,
 * returning the item code, or "" on cancel, Esc or a refused right, and copying it into the host's
 * message object.
 */
#include "host/app/item_input_form.h"

#include <cctype>
#include <optional>

#include "host/app/host.h"
#include "host/app/window_right.h"
#include "host/services/item_entry_store.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/host_services.h"
#include "host/ui/keys.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"

namespace host::app {
namespace {

// Characters (UTF-8 code points) of `text`.
size_t characters(const std::string& text) {
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "AB" plus one three-byte
    // character is 5 bytes and 3 characters.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// A price field: null (empty) reads as 0; nullopt when the text is no number.
std::optional<Decimal> priceOf(const ui::EditMask& field) {
    // Blank text is settled before value(), so only a non-blank text whose value is null counts as
    // no number.
    if (host::trimBlanks(field.text()).empty()) return Decimal();
    const Value v = field.value();
    if (v.isNull()) return std::nullopt;
    return v.toDecimal();
}

}  // namespace

bi_w_item_input_form::bi_w_item_input_form(ui::Context& context)
    : ui::Window(context, kClassName, ui::WindowKind::Response),
      st_item_no(add<ui::StaticText>("st_item_no", "商品编码:")),
      sle_item_no(add<ui::SingleLineEdit>("sle_item_no")),
      st_item_subno(add<ui::StaticText>("st_item_subno", "自定义码:")),
      sle_item_subno(add<ui::SingleLineEdit>("sle_item_subno")),
      st_item_name(add<ui::StaticText>("st_item_name", "商品名称:")),
      sle_item_name(add<ui::SingleLineEdit>("sle_item_name")),
      st_barcode(add<ui::StaticText>("st_barcode", "条码:")),
      sle_barcode(add<ui::SingleLineEdit>("sle_barcode")),
      st_unit(add<ui::StaticText>("st_unit", "单位:")),
      ddlb_unit(add<ui::DropDownListBox>("ddlb_unit")),
      st_item_size(add<ui::StaticText>("st_item_size", "规格:")),
      sle_item_size(add<ui::SingleLineEdit>("sle_item_size")),
      st_price(add<ui::StaticText>("st_price", "进价:")),
      em_price(add<ui::EditMask>("em_price", ui::EditMask::Type::Number)),
      st_sale_price(add<ui::StaticText>("st_sale_price", "零售价:")),
      em_sale_price(add<ui::EditMask>("em_sale_price", ui::EditMask::Type::Number)),
      st_cls(add<ui::StaticText>("st_cls", "类别:")),
      ddlb_cls(add<ui::DropDownListBox>("ddlb_cls")),
      cb_save(add<ui::CommandButton>("cb_save", "保存")),
      cb_cancel(add<ui::CommandButton>("cb_cancel", "取消")) {
    setTitle("新增商品");
    sle_item_no.setLimit(13);
    sle_item_subno.setLimit(15);
    sle_item_name.setLimit(40);
    sle_barcode.setLimit(20);
    sle_item_size.setLimit(20);
    ddlb_unit.setEditable(true);

    struct Row {
        ui::StaticText& label;
        ui::Control& field;
    };
    const Row rows[] = {{st_item_no, sle_item_no},
                        {st_item_subno, sle_item_subno},
                        {st_item_name, sle_item_name},
                        {st_barcode, sle_barcode},
                        {st_unit, ddlb_unit},
                        {st_item_size, sle_item_size},
                        {st_price, em_price},
                        {st_sale_price, em_sale_price},
                        {st_cls, ddlb_cls}};
    // Rows sit 30 apart from y 12, labels 2 lower than their fields; after nine rows y is 282, so
    // the buttons sit at 288 and take tab orders 10 and 11.
    int y = 12;
    int order = 1;
    for (const Row& r : rows) {
        r.label.setGeometry({12, y + 2, 80, 20});
        r.field.setGeometry({96, y, 220, 24});
        r.field.setTabOrder(order++);
        y += 30;
    }
    cb_save.setGeometry({96, y + 6, 80, 28});
    cb_save.setDefault(true);
    cb_save.setTabOrder(order++);
    cb_cancel.setGeometry({200, y + 6, 80, 28});
    cb_cancel.setCancel(true);
    cb_cancel.setTabOrder(order);
    cb_save.onClicked = [this] { cb_save_clicked(); };
    cb_cancel.onClicked = [this] { finish(std::string()); };
}

void bi_w_item_input_form::onOpen(const ui::Message& param) {
    // The operator's rights, as every window checks them: a new item is
    // written to the item master.
    if (const int granted =
            context().hasHost() ? host::app::Host::of(context()).wf_oper_grant(kClassName, 1) : 1;
        granted != 1) {
        // 0 is a refused right and -1 an unreadable one; without a host the right is not asked and
        // counts as 1.
        if (granted == 0)
            messageBox("您没有打开[" + title() + "]的权限！", ui::Icon::StopSign);
        else
            sayRightUnread(*this);
        finish(std::string());
        return;
    }
    const std::string code = host::trimBlanks(services::xsubs(param.stringParm, "/", 1));
    // The item code is preset only when it fits the 13-character limit, while the custom code
    // always gets it.
    if (characters(code) <= 13) sle_item_no.setText(code);
    sle_item_subno.setText(code);

    services::ItemEntryStore store(context().sqlca());
    // A list that cannot be read is said; the operator may still type.
    if (const auto units = store.unitsInUse(); units) {
        for (const std::string& unit : *units) ddlb_unit.addItem(unit);
    } else {
        // A failed list read is shown but does not close the window; the unit box stays editable
        // for typing.
        messageBox(units.message(), ui::Icon::StopSign);
    }
    if (const auto classes = store.classes(); classes) {
        // write takes the class code back out of this "code name" text with xsubs on a space.
        for (const auto& cls : *classes) ddlb_cls.addItem(cls.code + " " + cls.name);
    } else {
        messageBox(classes.message(), ui::Icon::StopSign);
    }
}

long bi_w_item_input_form::onKey(int keyCode) {
    if (keyCode == ui::keys::Escape) {
        finish(std::string());
        // Returning 1 marks Esc as handled; any other key returns 0.
        return 1;
    }
    return 0;
}

void bi_w_item_input_form::finish(const std::string& itemNo) {
    // The code goes both into the host's message object and into the close value, so an opener
    // reading either sees it.
    if (context().hasHost()) context().host().messageObject().stringParm = itemNo;
    closeWithReturn(Value(itemNo));
}

bool bi_w_item_input_form::check(std::string& itemNo) {
    itemNo = host::trimBlanks(sle_item_no.text());
    if (itemNo.empty()) {
        messageBox("商品编码不能为空！", ui::Icon::Exclamation);
        return false;
    }
    if (host::trimBlanks(sle_item_name.text()).empty()) {
        messageBox("商品名称不能为空！", ui::Icon::Exclamation);
        return false;
    }
    // The limit counts characters, not bytes: four three-byte characters are 12 bytes and still
    // pass.
    if (characters(host::trimBlanks(ddlb_unit.text())) > 4) {
        messageBox("单位最多4个字！", ui::Icon::Exclamation);
        return false;
    }
    const std::optional<Decimal> price = priceOf(em_price);
    const std::optional<Decimal> salePrice = priceOf(em_sale_price);
    // Both prices must read as numbers and neither may be below zero; a blank price passes as 0.
    if (!price || !salePrice || *price < Decimal() || *salePrice < Decimal()) {
        messageBox("进价和零售价必须是不小于0的数字！", ui::Icon::Exclamation);
        return false;
    }
    const Result<bool> taken = services::ItemEntryStore(context().sqlca()).exists(itemNo);
    // A code whose use cannot be read is not taken as free.
    if (!taken) {
        messageBox(taken.message(), ui::Icon::StopSign);
        return false;
    }
    if (*taken) {
        messageBox("商品编码[" + itemNo + "]已存在！", ui::Icon::Exclamation);
        return false;
    }
    return true;
}

std::string bi_w_item_input_form::write(const std::string& itemNo) {
    services::NewItem item;
    item.itemNo = itemNo;
    item.subNo = host::trimBlanks(sle_item_subno.text());
    item.name = host::trimBlanks(sle_item_name.text());
    item.unit = host::trimBlanks(ddlb_unit.text());
    item.size = host::trimBlanks(sle_item_size.text());
    item.classNo = host::trimBlanks(services::xsubs(ddlb_cls.text(), " ", 1));
    item.barcode = host::trimBlanks(sle_barcode.text());
    // Dereferencing holds because cb_save_clicked runs check first, which refuses any price that
    // does not read.
    item.price = *priceOf(em_price);
    item.salePrice = *priceOf(em_sale_price);
    item.built = context().clock().now();
    const Status saved = services::ItemEntryStore(context().sqlca()).create(item);
    if (saved) return std::string();
    // An empty failure message becomes "?" because "" is how write reports success.
    return saved.message().empty() ? std::string("?") : saved.message();
}

void bi_w_item_input_form::cb_save_clicked() {
    std::string itemNo;
    if (!check(itemNo)) return;
    const std::string error = write(itemNo);
    // A failed save keeps the window open with everything typed, so the operator can correct and
    // save again.
    if (!error.empty()) {
        messageBox("商品资料保存失败！\r\n" + error, ui::Icon::StopSign);
        return;
    }
    finish(itemNo);
}

}  // namespace host::app
