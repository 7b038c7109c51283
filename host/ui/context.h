#pragma once
// Context: everything outside a window that the window uses, in one object:
// the transaction (`sqlca`), the UI port, the clock, the ini settings, the
// frame, the host application's services (HostServices, an interface of this
// layer that the host implements) and the factory that builds result
// grids from definition names. Tests build one over an in-memory database, a
// ScriptedUi and a FixedClock.

#include <functional>
#include <memory>
#include <string>

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}
namespace host::ui {

class Clock;
class Frame;
class HostServices;
class IniFile;
class UiPort;

// Builds an empty result grid for a data view definition name; nullptr when
// there is no such definition.
using GridFactory =
    std::function<std::unique_ptr<dataview::ResultGrid>(const std::string& definitionName)>;

class Context {
  public:
    // Each accessor throws std::logic_error naming the missing piece when it
    // was not set; the has...() functions ask first.
    [[nodiscard]] db::Transaction& sqlca() const;
    [[nodiscard]] UiPort& ui() const;
    [[nodiscard]] const Clock& clock() const;
    [[nodiscard]] IniFile& ini() const;
    [[nodiscard]] Frame& frame() const;
    [[nodiscard]] HostServices& host() const;

    [[nodiscard]] bool hasTransaction() const { return sqlca_ != nullptr; }
    [[nodiscard]] bool hasUi() const { return ui_ != nullptr; }
    [[nodiscard]] bool hasClock() const { return clock_ != nullptr; }
    [[nodiscard]] bool hasIni() const { return ini_ != nullptr; }
    [[nodiscard]] bool hasFrame() const { return frame_ != nullptr; }
    [[nodiscard]] bool hasHost() const { return host_ != nullptr; }

    // Title of the operator's message boxes (the application title).
    [[nodiscard]] const std::string& appTitle() const { return appTitle_; }

    // A new grid for a definition name; nullptr when no factory is set or the
    // definition is unknown.
    [[nodiscard]] std::unique_ptr<dataview::ResultGrid> makeGrid(
        const std::string& definitionName) const;

    Context& setTransaction(db::Transaction* tx) {
        sqlca_ = tx;
        return *this;
    }
    Context& setUi(UiPort* ui) {
        ui_ = ui;
        return *this;
    }
    Context& setClock(const Clock* clock) {
        clock_ = clock;
        return *this;
    }
    Context& setIni(IniFile* ini) {
        ini_ = ini;
        return *this;
    }
    Context& setFrame(Frame* frame) {
        frame_ = frame;
        return *this;
    }
    Context& setHost(HostServices* host) {
        host_ = host;
        return *this;
    }
    Context& setAppTitle(std::string title) {
        appTitle_ = std::move(title);
        return *this;
    }
    Context& setGridFactory(GridFactory factory) {
        gridFactory_ = std::move(factory);
        return *this;
    }

  private:
    db::Transaction* sqlca_ = nullptr;
    UiPort* ui_ = nullptr;
    const Clock* clock_ = nullptr;
    IniFile* ini_ = nullptr;
    Frame* frame_ = nullptr;
    HostServices* host_ = nullptr;
    std::string appTitle_;
    GridFactory gridFactory_;
};

}  // namespace host::ui
