#pragma once
// FreeformView: the widget of a GridControl whose definition is free-form
// (one record shown as a form): a label and a field per visible column, a
// combo box for code-table and drop-down columns, radio buttons, check boxes,
// computed fields as read-only texts, and the definition's title text and
// buttons. It shows the control's current row (the first when none is
// current). Fields the operator leaves go through GridControl::typeText.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace host::ui {
class GridControl;
}

namespace gui {

class FreeformView : public QWidget {
public:
    FreeformView(host::ui::GridControl& control, QWidget* parent = nullptr);
    ~FreeformView() override;

    void sync();
    void detach();
    std::function<void()> afterInput;
    // The field widget of a column, nullptr when the column is not shown.
    QWidget* field(const std::string& column) const;

private:
    struct Field {
        std::string column;
        int index = -1;        // grid column (computed fields after the columns)
        QLabel* label = nullptr;
        QWidget* editor = nullptr;
    };
    long shownRow() const;
    void commit(const Field& field, const std::string& text);
    void syncField(Field& field, long row);

    host::ui::GridControl* control_;
    std::vector<Field> fields_;
    QLabel* title_ = nullptr;
    std::vector<std::pair<std::string, QWidget*>> buttons_;
    bool syncing_ = false;
};

}  // namespace gui
