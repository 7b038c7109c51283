/*
 * Watches the application on a timer to decide when to take a screenshot, with one check per tick.
 * If a modal window waits, a pending "key:" step is posted to it first and the picture is left for
 * a later tick; otherwise the waiting window goes to handlers_.picture. A run underway (a visible
 * progress dialog or a wait override cursor) resets the idle count but gives up once its progress
 * value stays unchanged for stalledTicks. With nothing waiting or running, the watch gives up
 * after idleTicks. done_ makes the first picture or give-up final.
 */
#include "gui/screenshot_watch.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QTimer>
#include <vector>

#include "gui/qt_text.h"

namespace gui {

namespace {

// Progress dialogs are modal too, but they are not windows waiting for the operator, so they are
// excluded.
bool isProgress(const QWidget* w) {
    return qobject_cast<const QProgressDialog*>(w) != nullptr;
}

QProgressDialog* shownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) return p;
    return nullptr;
}

}  // namespace

// Parented to the application object; ticks begin only when start is called.
ScreenshotWatch::ScreenshotWatch(PendingSteps& steps, Handlers handlers, WatchTimes times)
    : QObject(qApp), steps_(steps), handlers_(std::move(handlers)), times_(times) {
    timer_ = new QTimer(this);
    timer_->setInterval(times_.tickMs);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
}

void ScreenshotWatch::start() {
    timer_->start();
}

QWidget* ScreenshotWatch::waitingWindow() {
    // The active modal widget is preferred, then the first visible modal top-level window that is
    // not a progress dialog.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !isProgress(modal)) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal() && !isProgress(w)) return w;
    return nullptr;
}

bool ScreenshotWatch::runUnderway() {
    if (shownProgress()) return true;
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

int ScreenshotWatch::progressValue() {
    const QProgressDialog* p = shownProgress();
    // -1 when no progress dialog shows, so a run marked only by the cursor keeps the same value
    // every tick and counts as stalled.
    return p ? p->value() : -1;
}

bool ScreenshotWatch::isWaitingStep(const std::string& step) {
    // rfind from position 0 is a prefix test.
    return step.rfind("key:", 0) == 0;
}

host::Status ScreenshotWatch::runWaitingStep(QWidget* waiting, const std::string& step) {
    if (!isWaitingStep(step)) return host::Status::failure("not a step for a waiting window");
    const QKeySequence keys =
        QKeySequence::fromString(toQ(step.substr(4)), QKeySequence::PortableText);
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
        return host::Status::failure("no such key: " + step.substr(4));
    QWidget* target = QApplication::focusWidget();
    // Focus outside the waiting window is not used; the waiting window itself then takes the keys.
    if (!target || (waiting && target->window() != waiting)) target = waiting;
    if (!target) target = QApplication::activeWindow();
    if (!target) return host::Status::failure("no window takes keys");
    // Posted, not sent: a key that opens a window of its own (Return on a
    // file that exists already asks whether to replace it) runs that
    // window's event loop after this step has returned, so the watch goes
    // on ticking and pictures it.
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination k = keys[i];
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyPress, k.key(), k.keyboardModifiers()));
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyRelease, k.key(), k.keyboardModifiers()));
    }
    return host::Status::success();
}

QPixmap ScreenshotWatch::picture(QWidget* waiting) {
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != waiting && w->isVisible() && qobject_cast<QMainWindow*>(w)) main = w;
    if (!main) return waiting->grab();
    // The windows the waiting one stands over (a file dialog under its
    // question whether to replace a file), the outermost first.
    std::vector<QWidget*> windows{waiting};
    // Climbs from the waiting window's parent, jumping from window to window until the main
    // window, putting each visible one in front.
    for (QWidget* w = waiting->parentWidget(); w && w->window() != main; w = w->parentWidget()) {
        QWidget* window = w->window();
        if (window->isVisible() && window != windows.front())
            windows.insert(windows.begin(), window);
        w = window;
    }
    QPixmap shot = main->grab();
    QPainter painter(&shot);
    for (QWidget* window : windows) {
        const QPixmap over = window->grab();
        // Each window is centred across and a third down: 300×200 over 1200×900 lands at (450,
        // 233).
        const QPoint at(std::max(0, (shot.width() - over.width()) / 2),
                        std::max(0, (shot.height() - over.height()) / 3));
        // A translucent black rectangle offset by 4 pixels serves as a shadow.
        painter.fillRect(QRect(at + QPoint(4, 4), over.size()), QColor(0, 0, 0, 60));
        painter.drawPixmap(at, over);
    }
    return shot;
}

std::string ScreenshotWatch::describe(QWidget* waiting) {
    if (auto* box = qobject_cast<QMessageBox*>(waiting))
        return "the message “" + fromQ(box->text()) + "”";
    return "the window “" + fromQ(waiting->windowTitle()) + "”";
}

void ScreenshotWatch::tick() {
    if (done_) return;
    if (QWidget* waiting = waitingWindow()) {
        idle_ = stalled_ = 0;
        if (!steps_.empty() && isWaitingStep(steps_.front())) {
            const std::string step = steps_.front();
            steps_.pop_front();
            if (const host::Status ran = runWaitingStep(waiting, step); !ran) {
                done_ = true;
                handlers_.giveUp("--step " + step + ": " + ran.message());
            }
            return;  // pictured at a later tick, once the step has shown its effect
        }
        done_ = true;
        handlers_.picture(waiting);
        return;
    }
    if (runUnderway()) {
        idle_ = 0;
        const int value = progressValue();
        // stalled_ counts consecutive ticks with an unchanged progress value.
        stalled_ = value != lastProgress_ ? 0 : stalled_ + 1;
        lastProgress_ = value;
        if (stalled_ < times_.stalledTicks) return;
        done_ = true;
        handlers_.giveUp("a run showed no progress for a long time");
        return;
    }
    stalled_ = 0;
    if (++idle_ < times_.idleTicks) return;
    done_ = true;
    handlers_.giveUp("the program did not come to rest");
}

}  // namespace gui
