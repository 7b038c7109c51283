#pragma once
// A context over a scripted UI and a fixed clock, and a window that logs its
// events, for the window runtime's tests.

#include <string>
#include <vector>

#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window.h"

namespace host::ui::testing {

struct TestContext {
    ScriptedUi ui;
    FixedClock clock{DateTime{Date{2024, 3, 15}, Time{9, 30, 0, 0}}};
    Context context;
    TestContext() { context.setUi(&ui).setClock(&clock).setAppTitle("进销存"); }
};

class LoggingWindow : public Window {
  public:
    explicit LoggingWindow(Context& context, std::string className = "w_test",
                           WindowKind kind = WindowKind::Sheet)
        : Window(context, std::move(className), kind) {}

    std::vector<std::string> log;
    long refuseClose = 0;
    std::function<void(LoggingWindow&, const Message&)> openHandler;

  protected:
    void onOpen(const Message& param) override {
        log.push_back("open " + param.stringParm);
        if (openHandler) openHandler(*this, param);
    }
    void onActivate() override { log.push_back("activate"); }
    long onCloseQuery() override {
        log.push_back("closequery");
        return refuseClose;
    }
    void onClose() override { log.push_back("close"); }
};

}  // namespace host::ui::testing
