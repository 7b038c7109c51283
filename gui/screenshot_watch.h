#pragma once
// The watch of `jxc --screenshot` over the program while the start's steps
// run: it decides when the picture is taken. A window that waits for the
// operator's answer (a message box, a dialog, the print preview, the login)
// is pictured over the main window, once the steps meant for it (key:...)
// have run on it. A progress window is no such window: a run that shows one
// (or the hourglass) is waited for while its bar moves, and is pictured
// finished - its closing message, or the window after the steps. When
// nothing waits and no run is under way for a minute, or a run's bar stands
// still for ten, the program has not come to rest and the watch gives up.

#include <QObject>
#include <QPixmap>
#include <deque>
#include <functional>
#include <string>

#include "host/value/status.h"

class QTimer;
class QWidget;

namespace gui {

// The start's steps not run yet, in order. The start takes them one by one;
// the watch takes those that act on a waiting window.
using PendingSteps = std::deque<std::string>;

struct WatchTimes {
    int tickMs = 1500;
    int idleTicks = 40;      // ticks without a waiting window or a run under way
    int stalledTicks = 400;  // ticks of a run whose progress does not move
};

class ScreenshotWatch : public QObject {
  public:
    struct Handlers {
        // A window waits for an answer and no step is left for it.
        std::function<void(QWidget* waiting)> picture;
        // The program did not come to rest, or a step for the waiting window
        // could not be done (the reason).
        std::function<void(const std::string& why)> giveUp;
    };

    ScreenshotWatch(PendingSteps& steps, Handlers handlers, WatchTimes times = {});
    void start();

    // The window that waits for the operator's answer: the active modal
    // window, else a visible modal one; never a progress window. Null when
    // none waits.
    static QWidget* waitingWindow();
    // A run is under way: a progress window shows, or the hourglass.
    static bool runUnderway();
    // What a run's progress window shows now (its value), -1 without one.
    static int progressValue();
    // Whether a step acts on the window that waits (key:KEYS).
    static bool isWaitingStep(const std::string& step);
    // Runs such a step: "key:KEYS" presses the keys (End, Ctrl+P, ...) in
    // the window, where its focus is; they are queued and reach it when the
    // events are next handled. The failure names what cannot be done.
    static host::Status runWaitingStep(QWidget* waiting, const std::string& step);
    // The screen as the operator sees it: the main window with the waiting
    // window over it, and between them the windows it was opened from (the
    // file dialog under its question whether to replace a file).
    static QPixmap picture(QWidget* waiting);
    // How the waiting window reads on the terminal: a message box by its
    // text, another window by its title.
    static std::string describe(QWidget* waiting);

  private:
    void tick();

    PendingSteps& steps_;
    Handlers handlers_;
    WatchTimes times_;
    QTimer* timer_;
    int idle_ = 0;
    int stalled_ = 0;
    int lastProgress_ = -1;
    bool done_ = false;
};

}  // namespace gui
