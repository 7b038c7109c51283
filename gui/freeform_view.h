#pragma once
// FreeformView: the widget of a GridControl whose definition is free-form
// (one record shown as a form): a label and a field per visible column, a
// combo box for code-table and drop-down columns, radio buttons, check boxes,
// computed fields as read-only texts, and the definition's title text and
// buttons. It shows the control's current row (the first when none is
// current). Fields the operator leaves go through GridControl::typeText.

#include <string>
#include <vector>
#include "gui/grid_pane.h"

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace host::ui {
class GridControl;
}
namespace host::dataview {
struct Column;
}

namespace gui {

class FreeformView : public GridPane {
  public:
    FreeformView(host::ui::GridControl& control, QWidget* parent = nullptr);
    ~FreeformView() override;

    void sync() override;
    void detach() override;
    void showReadOnly(bool) override {}  // the fields follow the control's read-only state
    // The shown label and text of each visible field, in order (printing).
    [[nodiscard]] std::vector<std::pair<QString, QString>> shownFields() const;
    // The field widget of a column, nullptr when the column is not shown.
    [[nodiscard]] QWidget* field(const std::string& column) const;

  private:
    struct Field {
        std::string column;
        int index = -1;  // grid column (computed fields after the columns)
        QLabel* label = nullptr;
        QWidget* editor = nullptr;
    };
    [[nodiscard]] long shownRow() const;
    void commit(const std::string& column, const std::string& text);
    void syncField(Field& field, long row);
    void buildObjects(QVBoxLayout* outer);
    void buildFields(QGridLayout* form);
    // The editor of a column by its edit style (and type, for dates).
    QWidget* makeEditor(const host::dataview::Column& column);
    QWidget* makeChoiceEditor(const host::dataview::Column& column);
    QWidget* makeRadioEditor(const host::dataview::Column& column);
    QWidget* makeCheckEditor(const host::dataview::Column& column);
    QWidget* makeDateEditor(const host::dataview::Column& column);
    QWidget* makeLineEditor(const host::dataview::Column& column);
    void syncChoice(Field& field, const host::dataview::Column& column, long row,
                    const std::string& stored, bool editable);

    host::ui::GridControl* control_;
    std::vector<Field> fields_;
    QLabel* title_ = nullptr;
    std::vector<std::pair<std::string, QWidget*>> buttons_;
    bool syncing_ = false;
};

}  // namespace gui
