// Tree views and keys: the operator expands and selects tree items, a test
// checks the children an item shows, and keys are pressed in grids.
//
// A tree item is named by its path of labels from the top, joined by "/"
// ("商品类别信息/食品/饮料"). Only what the tree shows can be named: the
// children of an item that is not expanded are not there yet.

#include <map>

#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/ui/tree_view.h"
#include "host/ui/window.h"
#include "scenario/execution.h"
#include "scenario/script.h"
#include "scenario/tokens.h"

namespace scenario {

using namespace host::ui;

namespace {

TreeView& tree(Execution& x, const std::string& name) {
    if (auto* t = x.window().control<TreeView>(name)) return *t;
    throw StepFailure{"the window has no tree view " + name};
}

std::string childLabels(const TreeView& t, long handle) {
    std::string out;
    for (long h : t.children(handle)) out += (out.empty() ? "" : ",") + t.label(h);
    return out;
}

// The item at `path`; StepFailure naming the part that is not shown.
long itemAt(const TreeView& t, const std::string& path) {
    long handle = 0;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string label =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (handle != 0 && !t.expanded(handle))
            throw StepFailure{"the tree item " + path.substr(0, start - 1) + " is not expanded"};
        long found = 0;
        for (long h : t.children(handle)) {
            if (t.label(h) == label) {
                found = h;
                break;
            }
        }
        if (found == 0)
            throw StepFailure{"the tree shows no item " + label +
                              " there\n(its items: " + childLabels(t, handle) + ")"};
        handle = found;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return handle;
}

int keyCode(const std::string& name) {
    static const std::map<std::string, int> keys = {
        {"enter", keys::Enter}, {"tab", keys::Tab},       {"escape", keys::Escape},
        {"up", keys::Up},       {"down", keys::Down},     {"left", keys::Left},
        {"right", keys::Right}, {"delete", keys::Delete}, {"insert", keys::Insert},
        {"home", keys::Home},   {"end", keys::End},
    };
    auto it = keys.find(lower(name));
    if (it == keys.end())
        throw StepFailure{
            "unknown key " + name +
            " (enter, tab, escape, up, down, left, right, delete, insert, home, end)"};
    return it->second;
}

}  // namespace

void cmdExpand(Execution& x, const Step& step) {
    TreeView& t = tree(x, step.arg(0));
    const long handle = itemAt(t, step.rest(1));
    x.window().runEvent([&] { t.expand(handle); });
}

void cmdSelect(Execution& x, const Step& step) {
    TreeView& t = tree(x, step.arg(0));
    const long handle = itemAt(t, step.rest(1));
    x.window().runEvent([&] { t.select(handle); });
}

void cmdPress(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const int code = keyCode(step.arg(1));
    x.window().runEvent([&] { g.pressKey(code); });
}

void cmdExpectTree(Execution& x, const Step& step) {
    TreeView& t = tree(x, step.arg(0));
    const std::string& path = step.arg(1);
    const long handle = path == "/" ? 0 : itemAt(t, path);
    const std::string expected = step.argCount() > 2 ? step.rest(2) : std::string();
    const std::string actual = childLabels(t, handle);
    if (actual != expected)
        throw StepFailure{"the children of " + path + " differ\n  expected: \"" + expected +
                          "\"\n  actual:   \"" + actual + "\""};
}

void cmdExpectSelected(Execution& x, const Step& step) {
    TreeView& t = tree(x, step.arg(0));
    const long want = itemAt(t, step.rest(1));
    if (t.selected() != want)
        throw StepFailure{"the tree's selected item differs\n  expected: \"" + step.rest(1) +
                          "\"\n  actual:   \"" +
                          (t.selected() > 0 ? t.label(t.selected()) : std::string("(none)")) +
                          "\""};
}

}  // namespace scenario
