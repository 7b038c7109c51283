#pragma once
// FreeformView: the widget of a GridControl whose definition is free-form
// (one record shown as a form): a label and a field per visible column, a
// combo box for code-table and drop-down columns, radio buttons, check boxes,
// computed fields as read-only texts, and the definition's title text and
// buttons. It shows the control's current row (the first when none is
// current). Fields the operator leaves go through GridControl::typeText.
//
// The Tab key goes through the fields that take typing in the definition's
// tab order, one stop per field (a date is left as a whole, a pair of radio
// buttons is one stop whose arrow keys move between them), then the
// buttons; a read-only field takes the focus by a click only.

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
    [[nodiscard]] std::vector<QWidget*> tabStops() const override;
    [[nodiscard]] QWidget* focusTarget() const override;
    bool commitEditing() override;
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
        bool editable = false;  // takes typing now (as last shown)
    };
    // The widgets of a field that take the focus (a radio field's buttons).
    [[nodiscard]] static std::vector<QWidget*> focusWidgets(const Field& field);
    // Takes typing and has a place in the tab order.
    [[nodiscard]] bool isStop(const Field& field) const;
    void syncFocusPolicy(Field& field);
    [[nodiscard]] long shownRow() const;
    // The typed text into the shown row's column: typeText's answer (0
    // stored), -2 when there is no row.
    int commit(const std::string& column, const std::string& text);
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
