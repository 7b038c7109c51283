// The automatic stock lock: while the workstation's ini key "pd_lockway" of
// section "app_env" reads "pd_autolock" (also its value when the key is
// missing), saving a count sheet locks stock and approving one unlocks it.

#include "host/app/app_env.h"
#include "stockcheck/ic_w_check_form.h"

namespace stockcheck {

bool ic_w_check_form::autoLockWay() const {
    static constexpr const char* kAutoLock = "pd_autolock";
    host::ui::IniFile* ini = nullptr;
    if (context().hasIni()) {
        ini = &context().ini();
    } else if (context().hasHost()) {
        ini = host().ini();
    }
    if (!ini) return true;
    return host::app::AppEnv(*ini).read("pd_lockway", kAutoLock) == kAutoLock;
}

}  // namespace stockcheck
