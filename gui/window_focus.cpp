// WindowView: where the input focus goes and the order of the Tab key
// (window_view.h): the window's requests, the first tab stop, the operator's
// place kept across message boxes, dialogs and other windows, and what is
// still being typed handed over before a command.

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "gui/grid_pane.h"
#include "gui/window_view.h"
#include "host/ui/control.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"

namespace gui {

using host::ui::Control;
using host::ui::ControlKind;

namespace {

// The widget of a control that takes the focus: the widget itself, else its
// first child that does; null when none does.
QWidget* focusTarget(QWidget* w) {
    if (!w) return nullptr;
    if (w->focusPolicy() & Qt::TabFocus) return w;
    for (QWidget* child : w->findChildren<QWidget*>())
        if (child->focusPolicy() & Qt::TabFocus) return child;
    return nullptr;
}

// Toolbars and status bars are reached by their keys and the mouse, never by Tab.
bool takesNoTab(ControlKind kind) {
    return kind == ControlKind::Toolbar || kind == ControlKind::StatusBar;
}

}  // namespace

std::vector<QWidget*> WindowView::tabStopsOf(Control* control) const {
    for (const auto& slot : grids_)
        if (slot.control == control && slot.view) return slot.view->tabStops();
    QWidget* w = focusTarget(widgetFor(control->name()));
    return w ? std::vector<QWidget*>{w} : std::vector<QWidget*>{};
}

void WindowView::applyTabOrder() {
    std::vector<std::pair<int, QWidget*>> stops;
    std::vector<QWidget*> others;
    const bool ordered = std::count_if(window_->controls().begin(), window_->controls().end(),
                                       [](const auto& c) { return c->tabOrder() > 0; }) >= 2;
    for (const auto& control : window_->controls()) {
        if (takesNoTab(control->kind())) continue;
        for (QWidget* w : tabStopsOf(control.get())) {
            if (!ordered || control->tabOrder() > 0)
                stops.emplace_back(ordered ? control->tabOrder() : 0, w);
            else
                others.push_back(w);
        }
    }
    // The window's order, or the one its controls give.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
    // The window's other controls take the focus by a click only.
    for (QWidget* w : others)
        if (std::none_of(stops.begin(), stops.end(), [w](const auto& s) { return s.second == w; }))
            w->setFocusPolicy(Qt::ClickFocus);
}

QWidget* WindowView::focusWidgetOf(const host::ui::Control& control) const {
    for (const auto& slot : grids_)
        if (slot.control == &control && slot.view) return slot.view->focusTarget();
    return focusTarget(widgetFor(control.name()));
}

QWidget* WindowView::firstTabStop() const {
    if (!window_) return nullptr;
    std::vector<std::pair<int, Control*>> controls;
    for (const auto& control : window_->controls())
        if (!takesNoTab(control->kind()) && control->visible() && control->enabled())
            controls.emplace_back(control->tabOrder() > 0 ? control->tabOrder() : INT_MAX,
                                  control.get());
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, control] : controls) {
        QWidget* w = focusWidgetOf(*control);
        if (w && w->isEnabled() && w->isVisibleTo(const_cast<WindowView*>(this))) return w;
    }
    return nullptr;
}

// In front: the window the operator works in (a sheet: the frame's active
// sub-window), where focus can be put without bringing another window up.
bool WindowView::inFront() const {
    if (!isVisible() || !isActiveWindow()) return false;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
    return true;
}

void WindowView::applyFocus() {
    if (!window_ || !inFront()) return;
    const unsigned long requests = window_->focusRequests();
    QWidget* target = nullptr;
    if (requests != focusApplied_ && window_->focusRequest())
        target = focusWidgetOf(*window_->focusRequest());
    else if (!shownFocus_)
        target = firstTabStop();
    focusApplied_ = requests;
    shownFocus_ = true;
    if (!target || !target->isEnabled()) return;
    // Already there (typing in the cell's editor, say): left as it is.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == target || target->isAncestorOf(focus))) return;
    placeFocus(target);
}

void WindowView::placeFocus(QWidget* widget) {
    placing_ = true;
    widget->setFocus(Qt::OtherFocusReason);
    placing_ = false;
}

void WindowView::focusMoved(QWidget* from, QWidget* to) {
    if (!to || !isAncestorOf(to)) return;
    // A focus the window asked for meanwhile goes first.
    if (window_ && window_->focusRequests() != focusApplied_)
        QTimer::singleShot(0, this, [this] { applyFocus(); });
    QWidget* was = lastFocus_;
    const bool usable = was && was->isVisible() && was->isEnabled() && was != to;
    const bool byOperator = placing_ || QApplication::mouseButtons() != Qt::NoButton;
    if (!byOperator && from && isAncestorOf(from) && !inFront())
        return;  // the frame's move in a window no longer in front
    if (!byOperator && !(from && isAncestorOf(from)) && usable) {
        // Coming in from elsewhere (a dialog closed, another window left):
        // back to where the operator was.
        QTimer::singleShot(0, this, [this, back = QPointer<QWidget>(was)] {
            if (back && back->isVisible() && back->isEnabled() && inFront() &&
                QApplication::focusWidget() != back)
                placeFocus(back);
        });
        return;
    }
    lastFocus_ = to;
    for (const auto& slot : grids_)
        if (slot.view && slot.view->isAncestorOf(to)) lastPane_ = slot.view;
}

void WindowView::restoreLostFocus() {
    if (!window_ || !inFront() || QApplication::activeModalWidget()) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->isVisible() && focus != this) return;
    QWidget* back = lastFocus_;
    if (!back || !back->isVisible() || !back->isEnabled())
        back = lastPane_ ? lastPane_->focusTarget() : firstTabStop();
    if (back) placeFocus(back);
}

bool WindowView::commitEditing() {
    QWidget* focus = QApplication::focusWidget();
    for (const auto& slot : grids_)
        if (slot.view && focus && slot.view->isAncestorOf(focus)) return slot.view->commitEditing();
    return true;
}

void WindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWidget* top = QWidget::window(); top != topLevel_) {
        if (topLevel_) topLevel_->removeEventFilter(this);
        topLevel_ = top;
        top->installEventFilter(this);
    }
    // Once the sub-window or dialog is up and in front.
    QTimer::singleShot(0, this, [this] {
        applyFocus();
        restoreLostFocus();
    });
}

bool WindowView::eventFilter(QObject* watched, QEvent* event) {
    // The window that holds the view came back in front (a message box or
    // dialog closed): the focus goes where the window asked meanwhile, or
    // back to where the operator was.
    if (watched == topLevel_ && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] {
            applyFocus();
            restoreLostFocus();
        });
    return QWidget::eventFilter(watched, event);
}

}  // namespace gui
