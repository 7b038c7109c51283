#include "gui/type_ahead.h"

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace gui {

namespace {

const QEvent::Type kReleaseEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The operator waits for a long run (the hourglass): kept keys wait too.
bool busy() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

bool isKey(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride;
}

bool isClick(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

}  // namespace

TypeAhead::TypeAhead() = default;

TypeAhead::~TypeAhead() {
    watch(false);
}

void TypeAhead::hold() {
    watch(true);
    taking_ = true;
    // Every event the window system has queued is handled now; the keys
    // among them are kept by eventFilter instead of reaching a widget.
    QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
    taking_ = false;
    if (kept_.empty()) watch(false);
}

void TypeAhead::boxOpened() {
    ++boxes_;
    ++boxesShown_;
}

void TypeAhead::boxClosed() {
    if (boxes_ > 0) --boxes_;
    if (!kept_.empty()) scheduleRelease();
}

void TypeAhead::watch(bool on) {
    if (on == watching_ || !qApp) return;
    watching_ = on;
    if (on) {
        qApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (!kept_.empty()) scheduleRelease();
        });
    } else {
        qApp->removeEventFilter(this);
        disconnect(qGuiApp, &QGuiApplication::focusWindowChanged, this, nullptr);
    }
}

void TypeAhead::keep(const QKeyEvent& event) {
    Key key;
    key.type = event.type();
    key.key = event.key();
    key.modifiers = event.modifiers();
    key.text = event.text();
    key.autoRepeat = event.isAutoRepeat();
    key.count = static_cast<ushort>(event.count());
    key.timestamp = event.timestamp();
    kept_.push_back(std::move(key));
}

bool TypeAhead::isReplayed(const QEvent* event) const {
    if (!replaying_) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool press = replaying_->type == QEvent::KeyPress;
    const bool samePhase = event->type() == QEvent::KeyRelease ? !press : press;
    return samePhase && key->key() == replaying_->key && key->timestamp() == replaying_->timestamp;
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A click queued with the keys would land in the window the box is
    // about to block: it goes, as Qt drops clicks on a blocked window.
    if (isClick(type)) return taking_;
    if (!isKey(type) || isReplayed(event)) return QObject::eventFilter(watched, event);
    // Keys typed while a box is up answer it; keys typed after the box,
    // while kept ones still wait, queue up behind them.
    if (!taking_ && (kept_.empty() || boxes_ > 0)) return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // The press is kept: no shortcut of it runs now.
        event->accept();
        return true;
    }
    keep(*static_cast<QKeyEvent*>(event));
    if (!taking_) scheduleRelease();
    return true;
}

void TypeAhead::scheduleRelease() {
    if (releasePosted_) return;
    releasePosted_ = true;
    // After the work already posted (the focus put back once a box has
    // gone), before nothing a key typed later would do.
    QCoreApplication::postEvent(this, new QEvent(kReleaseEvent), Qt::LowEventPriority);
}

void TypeAhead::customEvent(QEvent* event) {
    if (event->type() != kReleaseEvent) {
        QObject::customEvent(event);
        return;
    }
    releasePosted_ = false;
    release();
}

bool TypeAhead::readyToRelease() const {
    if (boxes_ > 0) return false;
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !focus->isVisible()) return false;
    // A window a modal dialog blocks takes no key; the dialog does.
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != focus) {
        bool inside = false;
        for (QWindow* w = focus; w && !inside; w = w->transientParent()) inside = w == modal;
        if (!inside) return false;
    }
    return true;
}

void TypeAhead::release() {
    const unsigned long boxesBefore = boxesShown_;
    while (!kept_.empty()) {
        if (!readyToRelease() || busy()) {
            // No window takes keys yet (no window manager has put the
            // operator's window back in front, a long run is under way):
            // they wait a moment longer.
            if (!retryPending_) {
                retryPending_ = true;
                QTimer::singleShot(50, this, [this] {
                    retryPending_ = false;
                    if (!kept_.empty()) scheduleRelease();
                });
            }
            return;
        }
        const Key key = kept_.front();
        kept_.pop_front();
        // When the key opens a dialog, the keys after it go on inside it.
        if (!kept_.empty()) scheduleRelease();
        const Key* outer = replaying_;
        replaying_ = &key;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            nullptr, key.timestamp, static_cast<QEvent::Type>(key.type), key.key, key.modifiers,
            key.text, key.autoRepeat, key.count);
        replaying_ = outer;
        // A box was shown and answered meanwhile: the focus it gives back
        // is placed before the next key goes.
        if (boxesShown_ != boxesBefore) {
            if (!kept_.empty()) scheduleRelease();
            return;
        }
    }
    watch(false);
}

}  // namespace gui
