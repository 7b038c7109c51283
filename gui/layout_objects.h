#pragma once
// Widgets for a layout's own display objects that the table and the
// free-form views both show: the header title and the buttons.

#include <QtGlobal>

class QLabel;
class QPushButton;
class QWidget;

namespace host::dataview {
struct DisplayObject;
}

namespace gui {

// The layout's title (a header text object): centred, bold, `scale` times
// the usual size.
QLabel* makeTitleLabel(const host::dataview::DisplayObject& object, qreal scale, QWidget* parent);

// A button object's push button, named after it; a button without a text is
// a chooser next to a field and says what it chooses ("选择往来单位…").
// The caller connects its click.
QPushButton* makeObjectButton(const host::dataview::DisplayObject& object, QWidget* parent);

}  // namespace gui
