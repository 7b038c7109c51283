/*
 * Opens a main window's menus by title as the operator would, and photographs the window with its
 * open popups drawn in. openMenu activates each entry along the path, then processes events so the
 * last popup shows. grabWithOpenMenus then finds the visible popups that belong to the window and
 * paints them over the window's own picture, shallowest first.
 */
#include "gui/menu_picture.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace gui {
namespace {

// "报表(&R)" -> "报表", "&Edit" -> "Edit".
QString plainTitle(QString text) {
    // The whole "(&X)" mark goes first, and any remaining "&" is then dropped, so "&Edit" gives
    // "Edit".
    static const QRegularExpression shortcutMark(QStringLiteral("\\(&.\\)"));
    text.remove(shortcutMark);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

QAction* menuEntry(const QList<QAction*>& actions, const QString& title) {
    // Only visible entries that open a menu are matched, and the first with the title wins.
    for (QAction* a : actions)
        if (a->menu() && a->isVisible() && plainTitle(a->text()) == title) return a;
    return nullptr;
}

// How many menus a menu is opened from (0: a menu of the bar).
int depth(const QMenu* menu) {
    int d = 0;
    for (const QWidget* p = menu->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QMenu*>(p)) ++d;
    return d;
}

bool belongsTo(const QWidget* menu, const QWidget* window) {
    for (const QWidget* p = menu->parentWidget(); p; p = p->parentWidget())
        if (p == window) return true;
    return false;
}

}  // namespace

host::Status openMenu(QMainWindow& window, const QString& path) {
    const QStringList titles = path.split(QLatin1Char('/'));
    QMenuBar* bar = window.menuBar();
    QAction* entry = menuEntry(bar->actions(), titles.front());
    if (!entry)
        return host::Status::failure("the menu bar has no menu " + titles.front().toStdString());
    // Making the entry active opens its popup; each submenu along the path is opened the same way
    // from its parent.
    bar->setActiveAction(entry);
    // Hiding the bar's menu closes its submenus and leaves the bar at rest.
    auto refuse = [&](const QString& reason) {
        entry->menu()->hide();
        return host::Status::failure(reason.toStdString());
    };
    QMenu* menu = entry->menu();
    for (qsizetype i = 1; i < titles.size(); ++i) {
        QAction* sub = menuEntry(menu->actions(), titles[i]);
        if (!sub)
            return refuse(QStringLiteral("the menu ") + titles.mid(0, i).join(QLatin1Char('/')) +
                          QStringLiteral(" has no submenu ") + titles[i]);
        menu->setActiveAction(sub);
        menu = sub->menu();
    }
    // Lets the popups appear before the last one is checked for visibility.
    QApplication::processEvents();
    if (!menu->isVisible())
        return refuse(QStringLiteral("the menu ") + path + QStringLiteral(" did not open"));
    return host::Status::success();
}

QPixmap grabWithOpenMenus(QWidget& window) {
    QPixmap shot = window.grab();
    std::vector<QMenu*> menus;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w);
            menu && menu->isVisible() && belongsTo(menu, &window))
            menus.push_back(menu);
    // Stable sorting by depth paints each submenu after the menu it opens from, and menus of the
    // same depth keep their order.
    std::stable_sort(menus.begin(), menus.end(),
                     [](const QMenu* a, const QMenu* b) { return depth(a) < depth(b); });
    QPainter painter(&shot);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    for (QMenu* menu : menus) {
        const QPixmap over = menu->grab();
        const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - origin;
        // A translucent shadow offset by three pixels is drawn first, then the menu, both placed
        // relative to the window's global origin.
        painter.fillRect(QRect(at + QPoint(3, 3), over.size()), QColor(0, 0, 0, 50));
        painter.drawPixmap(at, over);
    }
    return shot;
}

}  // namespace gui
