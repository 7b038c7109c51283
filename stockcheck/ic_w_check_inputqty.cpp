/*
 * Builds the quantity dialog, runs it and reads its answer. The constructor lays out the label,
 * the numeric field preset to "1" and the default button. Opening focuses the field and selects
 * its text, so typing replaces the preset. Esc and the button both end in closeWith, which leaves
 * the number in the host's numberParm and returns it. askAddedQuantity opens the dialog modally
 * and turns whatever comes back into a positive quantity or nothing.
 */
#include "stockcheck/ic_w_check_inputqty.h"

#include "host/ui/context.h"
#include "host/ui/host_services.h"
#include "host/ui/keys.h"
#include "stockcheck/check_texts.h"

namespace stockcheck {

using host::Value;

ic_w_check_inputqty::ic_w_check_inputqty(host::ui::Context& context)
    : host::ui::Window(context, kClassName, host::ui::WindowKind::Response),
      st_1(add<host::ui::StaticText>("st_1", check_text::kQtyLabel)),
      em_1(add<host::ui::EditMask>("em_1", host::ui::EditMask::Type::Number)),
      cb_1(add<host::ui::CommandButton>("cb_1", check_text::kQtyOk)) {
    setTitle(check_text::kQtyTitle);
    st_1.setGeometry({8, 12, 90, 20});
    em_1.setGeometry({100, 10, 110, 24});
    em_1.setText("1");
    em_1.setBold(true);
    em_1.setTabOrder(1);
    cb_1.setGeometry({220, 10, 70, 26});
    cb_1.setDefault(true);
    cb_1.setTabOrder(2);
    cb_1.onClicked = [this] { cb_1_clicked(); };
}

void ic_w_check_inputqty::onOpen(const host::ui::Message&) {
    // The field has the focus and its preset "1" is selected, so what the
    // operator types replaces it.
    em_1.setFocus();
    em_1.selectText(1, 100);
}

// Esc answers 0, which askAddedQuantity reads as nothing to add. The method returns 1 for Esc and
// 0 for every other key.
long ic_w_check_inputqty::onKey(int keyCode) {
    if (keyCode == host::ui::keys::Escape) {
        closeWith(Value(host::Decimal(0)));
        return 1;
    }
    return 0;
}

// An empty field answers null. A value that does not convert to a decimal also answers null, never
// 0.
void ic_w_check_inputqty::cb_1_clicked() {
    const Value typed = em_1.value();
    if (typed.isNull()) {
        closeWith(Value());
        return;
    }
    const std::optional<host::Decimal> ldec_qty = typed.toDecimal();
    closeWith(ldec_qty ? Value(*ldec_qty) : Value());
}

// numberParm is written only when the context has a host, but the dialog's return value is always
// set.
void ic_w_check_inputqty::closeWith(const Value& quantity) {
    if (context().hasHost()) context().host().messageObject().numberParm = quantity;
    closeWithReturn(quantity);
}

// numberParm is emptied before opening, so it holds only what this dialog leaves in it. The answer
// itself comes from openResponse: 2.5 gives 2.5, while null, 0, -1 or a non-number give nullopt.
std::optional<host::Decimal> askAddedQuantity(host::ui::Window& opener) {
    if (opener.context().hasHost()) opener.context().host().messageObject().numberParm = Value();
    const Value answer = opener.openResponse(ic_w_check_inputqty::kClassName);
    if (answer.isNull()) return std::nullopt;
    const std::optional<host::Decimal> qty = answer.toDecimal();
    if (!qty || *qty <= host::Decimal(0)) return std::nullopt;
    return qty;
}

}  // namespace stockcheck
