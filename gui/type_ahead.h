#pragma once
// TypeAhead: the keys an operator or a scanner typed ahead of a message box
// wait for it instead of answering it.
//
// A fast operator or a scanner puts several keys into Qt's input queue at
// once, and Qt hands each to whatever has the focus when it is handled. A key
// whose handling shows a message box would leave the keys queued behind it
// to the box's own event loop: they would answer a question nobody has read,
// or, the window behind the box being blocked, be dropped. So before a
// message box shows, hold() takes the keys already queued out of the queue
// (a click queued with them is dropped, as Qt drops clicks on a blocked
// window) and keeps them. Keys that come while the box is up answer it. Once
// the box is answered and the operator's window is in front again, the kept
// keys are handed on in their order, each to where the focus is then (a
// dialog that opened after the box takes them when it holds the focus), and
// before any key typed later. A kept key whose handling shows another box
// waits for that box as well, with the keys after it.
//
// The keys are taken from and handed back to the window system's queue
// (QWindowSystemInterface): Qt has no public call that takes queued input
// out before it is delivered.

#include <QObject>
#include <QString>
#include <deque>

class QKeyEvent;
class QWindow;

namespace gui {

class TypeAhead : public QObject {
  public:
    TypeAhead();
    ~TypeAhead() override;
    TypeAhead(const TypeAhead&) = delete;
    TypeAhead& operator=(const TypeAhead&) = delete;

    // Before a message box shows: the keys queued until now are kept.
    void hold();
    // A message box is up / has been answered.
    void boxOpened();
    void boxClosed();
    // Keys kept and not yet handed on (presses and releases).
    [[nodiscard]] size_t keptKeys() const { return kept_.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

  private:
    struct Key {
        int type = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat = false;
        ushort count = 1;
        ulong timestamp = 0;
    };
    void keep(const QKeyEvent& event);
    void watch(bool on);
    void scheduleRelease();
    void release();
    [[nodiscard]] bool readyToRelease() const;
    [[nodiscard]] bool isReplayed(const QEvent* event) const;

    std::deque<Key> kept_;
    bool taking_ = false;    // inside hold(): queued input is being taken
    bool watching_ = false;  // the application's events are watched
    bool releasePosted_ = false;
    bool retryPending_ = false;
    int boxes_ = 0;  // message boxes up
    unsigned long boxesShown_ = 0;
    const Key* replaying_ = nullptr;  // the kept key being handed on
};

}  // namespace gui
