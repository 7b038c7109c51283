/*
 * Registers the report preview. Its factory wraps the GridControl* from objectParm in a GridModel
 * for the length of the preview, passes the heading lines split at "\n", and detaches the model
 * before returning "1".
 */
#include "gui/dialog_report_preview.h"

#include <any>

#include "gui/dialog_registry.h"
#include "gui/grid_model.h"
#include "gui/grid_page_print.h"
#include "gui/qt_text.h"
#include "host/ui/grid_control.h"

namespace gui {

void registerReportPreviewDialog(DialogRegistry& dialogs) {
    dialogs.add("pub_w_report_preview",
                [](QWidget* parent, const host::ui::Message& param) -> host::Value {
                    auto* const* grid = std::any_cast<host::ui::GridControl*>(&param.objectParm);
                    // A missing or null pointer, or a control without a grid, answers a null Value
                    // instead of "1", and no preview is shown.
                    if (!grid || !*grid || !(*grid)->hasGrid()) return host::Value();
                    GridModel model(**grid);
                    previewGridPages(model, toQ(param.stringParm).split(QLatin1Char('\n')), parent);
                    // The model is detached while the grid is still valid, before its destructor
                    // runs at the end of the lambda.
                    model.detach();
                    return host::Value("1");
                });
}

}  // namespace gui
