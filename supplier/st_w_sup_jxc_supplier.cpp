// st_w_sup_jxc_form: the choice of the supplier to settle: the host's
// supplier chooser, the search by the prefixes typed into the supplier
// fields, and the reset for the next supplier.

#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/app/supcust_choose.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/value/ascii.h"
#include "supplier/st_w_sup_jxc_form.h"
#include "supplier/sup_suppliers.h"
#include "supplier/sup_window_texts.h"

namespace supplier {

using host::Value;

bool st_w_sup_jxc_form::takeSupplier(const std::string& supNo, bool proposeStart) {
    const host::Result<std::optional<SupplierInfo>> found = findSupplier(context().sqlca(), supNo);
    if (!found) {
        tellFailure(texts::kSupplierUnread, found.status());
        return false;
    }
    if (!*found) return false;
    const SupplierInfo& sup = **found;
    is_supno = sup.supNo;
    em_supno.setText(is_supno);
    em_supname.setText(sup.name);
    em_man.setText(sup.man);
    em_addr.setText(sup.addr);
    em_tel.setText(sup.tel);
    if (!proposeStart) return true;
    // The range starts the day after the last settlement, or on the first of
    // the month before this one for a supplier never settled.
    const host::Date from = proposedStart(sup.lastSettled, context().clock().today());
    em_from.setText(insidePeriod(from, false).toString());
    return true;
}

host::Date st_w_sup_jxc_form::insidePeriod(host::Date date, bool last) const {
    if (!period_) return date;
    const host::Date first = period_->month().firstDay(), end = period_->month().lastDay();
    if (date < first || date > end) return last ? end : first;
    return date;
}

void st_w_sup_jxc_form::pb_sup_clicked() {
    host::ui::Message param;
    param.objectParm = host::app::SupcustChooseRequest{"供应商", "S", "supcust_no"};
    Value answer = context().ui().openDialog(host::app::kSupcustChooseDialog, param);
    const std::string text = answer.toString();
    if (text.empty()) return;
    const std::string code = host::app::Host::of(context()).gfunc.pub_f_xsubs(text, "^", 1);
    dw_jxc.grid().reset();
    cb_stat.setEnabled(true);
    takeSupplier(code);
}

void st_w_sup_jxc_form::searchField(host::ui::SingleLineEdit& field, int position) {
    std::string text = host::trimBlanks(field.text());
    if (text.empty()) return;
    std::string args[5];
    args[position] = text;
    f_sup_set(args[0], args[1], args[2], args[3], args[4]);
}

int st_w_sup_jxc_form::f_sup_set(const std::string& as_supno, const std::string& as_supname,
                                 const std::string& as_addr, const std::string& as_man,
                                 const std::string& as_tel) {
    dw_jxc.grid().reset();
    cb_stat.setEnabled(true);
    const SupplierSearch search{{as_supno, as_supname, as_addr, as_man, as_tel}};
    // Two matches are enough to tell "one" from "several".
    const host::Result<std::vector<std::string>> found =
        matchingSuppliers(context().sqlca(), search, 2);
    if (!found) {
        tellFailure(texts::kSupplierUnread, found.status());
        return 0;
    }
    if (found->empty()) {
        for (host::ui::SingleLineEdit* e : {&em_supno, &em_supname, &em_man, &em_addr, &em_tel})
            e->setText("");
        // Nothing found: no supplier stays chosen and the run stays off.
        is_supno.clear();
        cb_stat.setEnabled(false);
        messageBox(texts::kNoSupplierFound);
        return 0;
    }
    std::string chosen;
    if (found->size() == 1) {
        chosen = found->front();
    } else {
        host::app::Functions& gfunc = host::app::Host::of(context()).gfunc;
        gfunc.pub_f_choose_code("通用选择", "grid", supplierChoiceQuery(search), "supcust_no",
                                "supcust_name", "N", "", "");
        const std::string answer = host::app::Host::of(context()).message.stringParm;
        if (answer.empty()) return 0;
        chosen = gfunc.pub_f_xsubs(answer, "^", 1);
    }
    return takeSupplier(chosen) ? 1 : 0;
}

void st_w_sup_jxc_form::f_sup_reset() {
    // The range proposed for the next supplier lies inside the chosen period,
    // so the next run is not refused for a range the operator did not type.
    const host::Date today = context().clock().today();
    em_from.setText(insidePeriod(host::Date{today.year, today.month, 1}, false).toString());
    em_to.setText(insidePeriod(today, true).toString());
    for (host::ui::SingleLineEdit* e : {&em_supno, &em_supname, &em_tel, &em_man}) e->setText("");
    // The tax rate keeps its value: an empty field would change the profit.
    is_supno.clear();
}

}  // namespace supplier
