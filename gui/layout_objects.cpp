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
    f.setPointSizeF(f.pointSizeF() * scale);
    title->setFont(f);
    return title;
}

QPushButton* makeObjectButton(const host::dataview::DisplayObject& object, QWidget* parent) {
    auto* button = new QPushButton(object.text.empty() ? QStringLiteral("…") : toQ(object.text), parent);
    button->setObjectName(toQ(object.name));
    button->setToolTip(toQ(object.name));
    return button;
}

}  // namespace gui
