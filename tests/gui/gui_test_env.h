#pragma once
// The QApplication every GUI test needs (offscreen: jxc_add_test sets
// QT_QPA_PLATFORM), created once for the test program, in the Chinese locale
// jxc runs in (calendar pop-ups, standard dialogs).

#include <QApplication>
#include <QLocale>
#include <cstdlib>

namespace gui::testing {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: the test program's widgets and Qt's own globals go
    // away at exit in an order a destroyed application would not survive.
    static QApplication* app = [] {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace gui::testing
