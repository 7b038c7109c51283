#pragma once
// The host application services a window reaches through its context
// (Host::of(context)): the global object gvar, the functions object gfunc, the
// runtime's message object, the login and the operator rights. The runtime
// itself sees only its HostServices side.

#include <string>
#include <string_view>

#include "host/app/functions.h"
#include "host/app/global.h"
#include "host/ui/host_services.h"
#include "host/ui/message.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::ui {
class Clock;
class IniFile;
class Context;
class UiPort;
}  // namespace host::ui

namespace host::app {

class Host : public ui::HostServices {
  public:
    Host(db::Transaction& sqlca, const ui::Clock& clock, ui::IniFile* ini = nullptr,
         ui::UiPort* ui = nullptr);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Global gvar;
    ui::Message message;
    Functions gfunc;

    // The host of a window's context; throws std::logic_error when the
    // context has none or it is not this host application.
    static Host& of(const ui::Context& context);

    ui::Message& messageObject() override { return message; }
    [[nodiscard]] ui::IniFile* ini() const override { return ini_; }

    [[nodiscard]] db::Transaction& sqlca() const { return sqlca_; }
    void attachUi(ui::UiPort* ui) { gfunc.attachUi(ui); }

    // Checks the operator code and password against sa_t_operator_i (the
    // stored crypt hash, the operator enabled) and, on success, fills gvar:
    // operinfo, g_branch_no (`branch`, or the operator's own warehouse when
    // `branch` is empty; it must be in bi_t_branch_info), initfile and the
    // settings (loadSettings). A refusal's message tells the operator why.
    Status login(std::string_view operid, std::string_view password, std::string_view branch = {});

    // Reads gvar's settings: ini section "app_env" first, then the system
    // variables of the same names, else the defaults (see Global). A system
    // variable that cannot be read is the failure ("读取系统变量[...]失败："
    // and the database's reason), never taken for one not set: the settings
    // read before it are kept, the others keep their defaults.
    Status loadSettings();

    // The operator right of the logged-in operator on a window class: true
    // when sa_t_oper_grant has grant_flag '1' for them (window class compared
    // without regard to case), false when not (no row, no operator). A right
    // that cannot be read is the failure, never taken for a missing right.
    // `right` is the right asked for; the windows ask for 1, the right to open.
    Result<bool> operatorRight(std::string_view windowClass, int right = 1);
    // The same as the windows ask it: 1 granted, 0 not granted, -1 the right
    // could not be read (lastRightFailure() says why; the window says so,
    // host/app/window_right.h, and does not open).
    int wf_oper_grant(std::string_view windowClass, int right = 1);
    [[nodiscard]] const Status& lastRightFailure() const { return rightFailure_; }

  private:
    db::Transaction& sqlca_;
    ui::IniFile* ini_;
    Status rightFailure_ = Status::success();
};

}  // namespace host::app
