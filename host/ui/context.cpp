#include "host/ui/context.h"

#include <stdexcept>

namespace host::ui {

namespace {
template <class T>
T& need(T* p, const char* what) {
    if (!p) throw std::logic_error(std::string("window context has no ") + what);
    return *p;
}
}  // namespace

db::Transaction& Context::sqlca() const {
    return need(sqlca_, "transaction");
}
UiPort& Context::ui() const {
    return need(ui_, "UI port");
}
const Clock& Context::clock() const {
    return need(clock_, "clock");
}
IniFile& Context::ini() const {
    return need(ini_, "ini file");
}
Frame& Context::frame() const {
    return need(frame_, "frame");
}
HostServices& Context::host() const {
    return need(host_, "host application");
}

// makeGrid() lives with the grid control, which needs the complete grid type.

}  // namespace host::ui
