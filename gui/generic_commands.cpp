/*
 * Carries out the host's generic window commands and builds a window's printed form.
 * isGenericEvent names the commands; runGenericCommand handles ue_print through a print preview
 * and hands every other command, with the focused grid's control, to the host's grid dialog, then
 * resyncs that grid. documentHtml puts the fields of the visible free-form views in a table under
 * the focused grid's HTML heading, or under a bare title heading when no grid has the focus.
 */
#include "gui/generic_commands.h"

#include <algorithm>

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>

#include "gui/freeform_view.h"
#include "gui/grid_model.h"
#include "gui/grid_view.h"
#include "gui/print_grid.h"
#include "gui/qt_text.h"
#include "gui/window_view.h"
#include "host/app/grid_dialog.h"
#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"

namespace gui {

bool isGenericEvent(std::string_view event) {
    return event == "ue_print" || event == "ue_query" || event == "ue_find" || event == "ue_sort" ||
           event == "ue_filter";
}

QString documentHtml(WindowView& view) {
    const QString title = view.window() ? toQ(view.window()->title()) : QString();
    QString html;
    QString fields;
    // Each visible form adds one escaped cell per field; escaping turns '<' into an entity, so no
    // field's text holds "</td>" and the split below gives back exactly one piece per field.
    for (FreeformView* form : view.findChildren<FreeformView*>()) {
        if (form->isHidden()) continue;
        for (const auto& [label, text] : form->shownFields())
            fields += QStringLiteral("<td><b>%1</b>：%2</td>")
                          .arg(label.toHtmlEscaped(), text.toHtmlEscaped());
    }
    GridView* grid = view.focusedGrid();
    html = grid ? gridHtml(*grid->model(), title)
                : QStringLiteral("<h3 align=\"center\">%1</h3>").arg(title);
    if (!fields.isEmpty()) {
        // Three fields to a line under the title.
        QString table = QStringLiteral("<table width=\"100%\" cellpadding=\"2\"><tr>");
        int n = 0;
        for (const QString& cell : fields.split(QStringLiteral("</td>"), Qt::SkipEmptyParts)) {
            // A new row starts before every third cell: seven fields give rows of 3, 3 and 1.
            if (n > 0 && n % 3 == 0) table += QStringLiteral("</tr><tr>");
            table += cell + QStringLiteral("</td>");
            ++n;
        }
        table += QStringLiteral("</tr></table><br/>");
        const int afterTitle = html.indexOf(QStringLiteral("</h3>"));
        // 5 is the length of "</h3>", so the table goes right after the first heading; with no
        // heading it goes at the start.
        html.insert(afterTitle < 0 ? 0 : afterTitle + 5, table);
    }
    return html;
}

namespace {

void printDocument(WindowView& view) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, &view);
    preview.setWindowTitle(view.window() ? toQ(view.window()->title()) : QString());
    const QString html = documentHtml(view);
    // html is captured by reference and outlives the modal exec(); the document is rebuilt from it
    // on each paint request.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&html](QPrinter* p) {
                         QTextDocument doc;
                         doc.setHtml(html);
                         doc.print(p);
                     });
    preview.exec();
}

}  // namespace

bool runGenericCommand(WindowView& view, const std::string& event) {
    if (!isGenericEvent(event) || !view.window()) return false;
    if (event == "ue_print") {
        printDocument(view);
        return true;
    }
    GridView* grid = view.focusedGrid();
    host::ui::GridControl* control = grid ? grid->model()->control() : nullptr;
    // Only printing works without a grid; the other commands need a focused grid whose control
    // holds one.
    if (!control || !control->hasGrid()) return false;
    // The host's own dialogs, the same a window opens for its grid.
    host::app::openGridDialog(*view.window(), host::app::gridDialogFor(event), *control);
    grid->sync();
    return true;
}

}  // namespace gui
