/*
 * Builds the widgets for a layout's header title and its buttons from display objects. Each widget
 * takes its object's name as object name, which later lookups by name rely on. An object without
 * text gets chooser wording from its name.
 */
#include "gui/layout_objects.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "gui/qt_text.h"
#include "host/dataview/definition.h"

namespace gui {

QLabel* makeTitleLabel(const host::dataview::DisplayObject& object, qreal scale, QWidget* parent) {
    auto* title = new QLabel(toQ(object.text), parent);
    title->setObjectName(toQ(object.name));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    // The scale multiplies the label's current point size: 1.3 on a 9-point font gives 11.7
    // points.
    f.setPointSizeF(f.pointSizeF() * scale);
    title->setFont(f);
    return title;
}

namespace {

// The words of the host's chooser buttons that a layout draws as a picture
// without a text.
QString chooserText(const std::string& name) {
    if (name == "cb_sup_cust") return QStringLiteral("选择往来单位…");
    if (name == "cb_voucher_no") return QStringLiteral("选择原单据…");
    return QStringLiteral("选择…");
}

}  // namespace

QPushButton* makeObjectButton(const host::dataview::DisplayObject& object, QWidget* parent) {
    auto* button =
        new QPushButton(object.text.empty() ? chooserText(object.name) : toQ(object.text), parent);
    button->setObjectName(toQ(object.name));
    button->setToolTip(toQ(object.name));
    return button;
}

}  // namespace gui
