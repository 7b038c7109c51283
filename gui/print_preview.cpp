#include "gui/print_preview.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <algorithm>

namespace gui {

namespace {

// The page keys of the preview, wherever the focus is in it (the page
// number field keeps Home and End for its own text).
class PageKeys : public QObject {
  public:
    PageKeys(QPrintPreviewWidget* pages, QObject* parent) : QObject(parent), pages_(pages) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return QObject::eventFilter(watched, event);
        const bool inText = qobject_cast<QLineEdit*>(watched) != nullptr;
        const int last = std::max(1, pages_->pageCount());
        int wanted = 0;
        switch (key->key()) {
            case Qt::Key_Home:
                if (!inText) wanted = 1;
                break;
            case Qt::Key_End:
                if (!inText) wanted = last;
                break;
            case Qt::Key_PageUp:
                wanted = std::max(1, pages_->currentPage() - 1);
                break;
            case Qt::Key_PageDown:
                wanted = std::min(last, pages_->currentPage() + 1);
                break;
            default:
                break;
        }
        if (wanted == 0) return QObject::eventFilter(watched, event);
        pages_->setCurrentPage(wanted);
        // The dialog's page number and arrows follow.
        Q_EMIT pages_->previewChanged();
        return true;
    }

  private:
    QPrintPreviewWidget* pages_;
};

}  // namespace

QFont printFont(double pointSize, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                   QStringLiteral("WenQuanYi Micro Hei"), f.family()});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QPrintPreviewDialog* newPrintPreview(QPrinter& printer, const QString& title, QWidget* parent) {
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(title);
    dialog->resize(1000, 760);
    auto* pages = dialog->findChild<QPrintPreviewWidget*>();
    if (!pages) return dialog;
    // The dialog's own "fit width" action, so that its tool button shows the
    // fitting chosen; the widget itself when the action is not found.
    QAction* fitWidth = dialog->findChild<QAction*>(QStringLiteral("fitWidthAction"));
    QTimer::singleShot(0, dialog, [pages, fitWidth] {
        if (fitWidth)
            fitWidth->trigger();
        else
            pages->fitToWidth();
    });
    auto* keys = new PageKeys(pages, dialog);
    dialog->installEventFilter(keys);
    for (QWidget* child : dialog->findChildren<QWidget*>()) child->installEventFilter(keys);
    return dialog;
}

}  // namespace gui
