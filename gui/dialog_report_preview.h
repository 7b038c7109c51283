#pragma once
// The host's report preview "pub_w_report_preview": the rows of a window's
// grid (the message object's objectParm, a host::ui::GridControl*) in a print
// preview of landscape pages whose columns fit (gui/grid_page_print.h), from
// which they are printed. The stringParm is the page heading: its first line
// the title, further lines (separated by "\n") printed under it.

namespace gui {

class DialogRegistry;

void registerReportPreviewDialog(DialogRegistry& dialogs);

}  // namespace gui
