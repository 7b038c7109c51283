#pragma once
// KeyBurst: keys typed ahead, as a fast operator or a scanner types them.
// queue() puts a whole line of keys into Qt's input queue at once, through
// the window system's own queue (QWindowSystemInterface, no window named:
// each key goes to whatever has the focus when Qt handles it), before the
// event loop runs; run() then lets Qt handle them.
//
// Keys: characters stand for themselves; {Return}, {Tab}, {Insert}, {Down},
// {Home}, {F2}, {Esc} and {Ctrl+S} name the others.
//
// A message box or dialog that comes up meanwhile is answered by the step
// queued for it with onDialog / answerBox, by keys typed after it came up
// (sent to the box itself). A box nobody expected fails the test and is
// answered with Esc. The offscreen platform has no window manager: once no
// dialog is up any more, the frame is made the active window again, as a
// window manager does.

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gui::testing {

class KeyBurst {
  public:
    explicit KeyBurst(QWidget& frame) : frame_(frame) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerDialog(); });
        poll_.start(5);
    }

    // The keys of `line` into the input queue, all of them at once.
    void queue(const QString& line) {
        for (const auto& [key, text] : parse(line)) {
            const Qt::KeyboardModifiers mods =
                key == Qt::Key_S && text.isEmpty() ? Qt::ControlModifier : Qt::NoModifier;
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                nullptr, QEvent::KeyPress, key, mods, text);
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                nullptr, QEvent::KeyRelease, key, mods, text);
            ++queued_;
        }
    }

    // Qt handles the queued keys, and whatever they bring up is answered;
    // true once nothing is left to handle (`kept` tells how many keys the
    // program still keeps back) within `timeoutMs`.
    template <class Kept>
    bool run(Kept kept, int timeoutMs = 8000) {
        QElapsedTimer clock;
        clock.start();
        int quiet = 0;
        while (clock.elapsed() < timeoutMs) {
            QTest::qWait(10);
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && !qobject_cast<QProgressDialog*>(modal) &&
                !selfServed_.contains(modal->windowTitle())) {
                quiet = 0;
                continue;
            }
            if (QApplication::activeWindow() != frame_.window()) {
                frame_.activateWindow();
                (void)QTest::qWaitForWindowActive(&frame_, 500);
            }
            const bool idle =
                QWindowSystemInterface::windowSystemEventsQueued() == 0 && kept() == 0;
            quiet = idle ? quiet + 1 : 0;
            if (quiet >= 5) return true;
        }
        return false;
    }

    // What the operator does in the next message box or dialog.
    void onDialog(std::function<void(QWidget& dialog)> step) { steps_.push_back(std::move(step)); }
    // The next message box must say `text`; `key` answers it.
    void answerBox(const QString& text, Qt::Key key) {
        onDialog([text, key](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr) << "a dialog where a message box was expected: "
                                    << dialog.windowTitle().toStdString();
            if (box) {
                EXPECT_EQ(box->text().toStdString(), text.toStdString());
            }
            typeInto(dialog, key);
        });
    }
    // A dialog titled `title` takes keys typed ahead by itself: it needs no
    // step when it comes up.
    void letDialogTakeKeys(const QString& title) { selfServed_.push_back(title); }
    [[nodiscard]] bool allAnswered() const { return steps_.empty(); }
    [[nodiscard]] int queued() const { return queued_; }
    // The texts of the message boxes that came up, in order.
    [[nodiscard]] const std::vector<std::string>& boxes() const { return boxes_; }

    // A key typed into the dialog in front (its field with the focus).
    static void typeInto(QWidget& dialog, Qt::Key key, const QString& text = {}) {
        QWidget* to = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        if (text.isEmpty())
            QTest::keyClick(to, key);
        else
            QTest::sendKeyEvent(QTest::Click, to, key, text, Qt::NoModifier);
    }

  private:
    static std::vector<std::pair<Qt::Key, QString>> parse(const QString& line) {
        static const std::map<QString, Qt::Key> named = {
            {"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},   {"Insert", Qt::Key_Insert},
            {"Down", Qt::Key_Down},     {"Home", Qt::Key_Home}, {"F2", Qt::Key_F2},
            {"Esc", Qt::Key_Escape},    {"Ctrl+S", Qt::Key_S},
        };
        std::vector<std::pair<Qt::Key, QString>> keys;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == '{') {
                const qsizetype close = line.indexOf('}', i);
                const auto it = named.find(line.mid(i + 1, close - i - 1));
                EXPECT_TRUE(close > i && it != named.end()) << line.toStdString();
                if (close < 0 || it == named.end()) return keys;
                keys.emplace_back(it->second, QString());
                i = close;
                continue;
            }
            const QChar c = line[i];
            keys.emplace_back(static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
        }
        return keys;
    }

    void answerDialog() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || busy_) return;
        // A long run's progress asks nothing.
        if (qobject_cast<QProgressDialog*>(dialog)) return;
        for (const auto& seen : answered_)
            if (seen == dialog) return;
        if (!qobject_cast<QMessageBox*>(dialog) && selfServed_.contains(dialog->windowTitle()))
            return;
        answered_.emplace_back(dialog);
        busy_ = true;
        QTest::qWait(20);  // the dialog comes up, its field with the focus
        if (const auto* box = qobject_cast<QMessageBox*>(dialog))
            boxes_.push_back(box->text().toStdString());
        if (steps_.empty()) {
            const auto* box = qobject_cast<QMessageBox*>(dialog);
            ADD_FAILURE() << "an unexpected dialog: "
                          << (box ? box->text().toStdString()
                                  : dialog->windowTitle().toStdString());
            typeInto(*dialog, Qt::Key_Escape);
        } else {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step(*dialog);
        }
        busy_ = false;
    }

    QWidget& frame_;
    QTimer poll_;
    std::deque<std::function<void(QWidget&)>> steps_;
    std::vector<QPointer<QWidget>> answered_;
    std::vector<std::string> boxes_;
    QStringList selfServed_;
    bool busy_ = false;
    int queued_ = 0;
};

}  // namespace gui::testing
