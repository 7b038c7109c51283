#pragma once
// A chooser's list that could not be read, said to the operator as the host
// says it (the lead and the database's reason, a stop sign), never shown as
// an empty list.

#include <QMessageBox>
#include <QWidget>

#include "gui/qt_text.h"
#include "host/app/choose_code.h"
#include "host/db/busy.h"
#include "host/value/status.h"

namespace gui {

inline void sayUnread(QWidget* parent, const host::Status& failed) {
    QMessageBox::critical(
        parent, parent->windowTitle(),
        toQ(host::db::databaseFailure(failed, {}, host::app::kChoiceListUnread).message()));
}

}  // namespace gui
