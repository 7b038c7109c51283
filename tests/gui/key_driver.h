#pragma once
// KeyDriver: an operator at the keyboard of the desktop program. Each key is
// a real key event sent to the widget that has the input focus (the open
// menu, the message box or dialog in front), as the keyboard sends it; the
// driver counts the keys and logs where the focus went after each.
//
// A message box or dialog stops the key that raised it until it is
// answered: onDialog queues, before that key, what the operator does in the
// next one (check its text, press its keys); the step runs while the box
// waits. A box nobody expected fails the test and is answered with Esc.
//
// The offscreen platform has no window manager: when a dialog closes, the
// driver hands the activation back to the frame, as a window manager does.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace gui::testing {

class KeyDriver {
  public:
    explicit KeyDriver(QWidget& frame) : frame_(frame) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerDialog(); });
        poll_.start(5);
    }

    // One key (a chord: Ctrl+S) where the focus is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ++keys_;
        send(key, modifiers, QString());
    }
    // Characters typed one by one, a scanner's code among them.
    void type(const QString& text) {
        for (const QChar c : text) {
            ++typed_;
            send(static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        }
    }

    // What the operator does in the next message box or dialog.
    void onDialog(std::function<void(QWidget& dialog)> step) { steps_.push_back(std::move(step)); }
    // The next message box must say `text`; `key` answers it.
    void answerBox(const QString& text, Qt::Key key) {
        onDialog([this, text, key](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr)
                << "a dialog where a message box was expected: " << dialog.metaObject()->className()
                << " " << dialog.windowTitle().toStdString();
            if (box) {
                EXPECT_EQ(box->text().toStdString(), text.toStdString());
            }
            press(key);
        });
    }
    [[nodiscard]] bool allAnswered() const { return steps_.empty(); }

    // The widget with the input focus, and its name ("" for none).
    [[nodiscard]] static QWidget* focus() { return QApplication::focusWidget(); }
    [[nodiscard]] static std::string focusName() {
        const QWidget* w = focus();
        return w ? w->objectName().toStdString() : std::string();
    }

    [[nodiscard]] int keys() const { return keys_; }
    [[nodiscard]] int typed() const { return typed_; }
    void resetCounts() {
        keys_ = 0;
        typed_ = 0;
    }
    // "key -> focus" lines, for a failing test's report.
    [[nodiscard]] std::string log() const {
        std::string out;
        for (const auto& line : log_) out += line + "\n";
        return out;
    }

  private:
    static QWidget* receiver() {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal->focusWidget() ? modal->focusWidget() : modal;
        return QApplication::focusWidget();
    }

    void send(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWidget* to = receiver();
        if (!to) to = &frame_;
        if (text.isEmpty())
            QTest::keyClick(to, key, modifiers);
        else  // a character as the keyboard (or the input method) types it
            QTest::sendKeyEvent(QTest::Click, to,
                                text.at(0).unicode() < 0x80 ? key : Qt::Key_unknown, text,
                                modifiers);
        settle();
        log_.push_back(QKeySequence(key | modifiers).toString().toStdString() + " -> " +
                       focusName());
    }

    // The events of the key run; a dialog that closed gives the frame back
    // its activation.
    void settle() {
        QTest::qWait(15);
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
        if (QApplication::activeWindow() != frame_.window()) {
            frame_.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&frame_, 500));
            QTest::qWait(15);
        }
    }

    void answerDialog() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || busy_) return;
        // A long run's progress asks nothing.
        if (qobject_cast<QProgressDialog*>(dialog)) return;
        for (const auto& seen : answered_)
            if (seen == dialog) return;
        answered_.emplace_back(dialog);
        busy_ = true;
        // The dialog comes up as it does for the operator: in front, its
        // field with the focus.
        QTest::qWait(20);
        if (steps_.empty()) {
            const auto* box = qobject_cast<QMessageBox*>(dialog);
            ADD_FAILURE() << "an unexpected dialog: "
                          << (box ? box->text().toStdString()
                                  : dialog->windowTitle().toStdString());
            press(Qt::Key_Escape);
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
    bool busy_ = false;
    int keys_ = 0;
    int typed_ = 0;
    std::vector<std::string> log_;
};

}  // namespace gui::testing
