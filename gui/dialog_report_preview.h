#pragma once
// The host's report preview "pub_w_report_preview": the rows of a window's
// grid (the message object's objectParm, a host::ui::GridControl*) in a print
// preview, from which they are printed; the title is the stringParm.

namespace gui {

class DialogRegistry;

void registerReportPreviewDialog(DialogRegistry& dialogs);

}  // namespace gui
