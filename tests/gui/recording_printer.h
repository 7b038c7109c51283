#pragma once
// A printer that records what is painted on it instead of printing: every
// text as the painter hands it to the paint engine (its page, where it
// stands, its width and its type size), with the pages and metrics of a
// real landscape PDF printer of high resolution. A test reads the texts
// off the page, not out of the model that was printed.

#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace gui::testing {

// One run of text on a page: what one drawText call put on one line (the
// painter hands a line over in pieces where the script changes, such as
// "清源沐浴露 720" and "ml"; they are joined again).
struct PaintedText {
    int page = 1;
    QString text;
    double left = 0, right = 0;  // device pixels on the page
    double baseline = 0;
    double pointSize = 0;  // the smallest type of its pieces
};

class RecordingPrinter;

namespace recording {

struct Pages {
    int page = 1;
    bool active = false;
    std::vector<PaintedText> pieces;
};

// The page layout, resolution and metrics of a real PDF printer; pages are
// counted, nothing is written.
class PrintEngine : public QPrintEngine {
  public:
    PrintEngine(QPrinter& model, Pages& pages) : model_(model), pages_(pages) {}
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
        model_.printEngine()->setProperty(key, value);
    }
    [[nodiscard]] QVariant property(PrintEnginePropertyKey key) const override {
        return model_.printEngine()->property(key);
    }
    bool newPage() override {
        ++pages_.page;
        return true;
    }
    bool abort() override { return false; }
    [[nodiscard]] int metric(QPaintDevice::PaintDeviceMetric id) const override {
        return model_.printEngine()->metric(id);
    }
    [[nodiscard]] QPrinter::PrinterState printerState() const override {
        return pages_.active ? QPrinter::Active : QPrinter::Idle;
    }

  private:
    QPrinter& model_;
    Pages& pages_;
};

// Records each text item; lines, rectangles and pictures are left out.
class PaintEngine : public QPaintEngine {
  public:
    explicit PaintEngine(Pages& pages) : QPaintEngine(QPaintEngine::AllFeatures), pages_(pages) {}
    bool begin(QPaintDevice*) override {
        pages_.active = true;
        pages_.page = 1;
        pages_.pieces.clear();
        return true;
    }
    bool end() override {
        pages_.active = false;
        return true;
    }
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QPointF p = transform_.map(at);
        pages_.pieces.push_back({pages_.page, item.text(), p.x(), p.x() + item.width(), p.y(),
                                 item.font().pointSizeF()});
    }
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }

  private:
    Pages& pages_;
    QTransform transform_;
};

// Built before the printer that uses them, gone after it.
struct Engines {
    explicit Engines(QPrinter::PrinterMode mode) : model(mode), print(model, pages), paint(pages) {
        model.setOutputFormat(QPrinter::PdfFormat);
    }
    QPrinter model;
    Pages pages;
    PrintEngine print;
    PaintEngine paint;
};

}  // namespace recording

class RecordingPrinter : private recording::Engines, public QPrinter {
  public:
    explicit RecordingPrinter(QPageLayout::Orientation orientation = QPageLayout::Landscape)
        : recording::Engines(QPrinter::HighResolution), QPrinter(QPrinter::HighResolution) {
        setEngines(&print, &paint);
        setPageOrientation(orientation);
    }

    // The pages painted by the last run.
    [[nodiscard]] int pages() const { return recording::Engines::pages.page; }

    // The texts of the last run: the pieces of one drawText call (adjacent
    // on one baseline) joined, by page and then as painted.
    [[nodiscard]] std::vector<PaintedText> texts() const {
        std::vector<PaintedText> out;
        for (const PaintedText& piece : recording::Engines::pages.pieces) {
            if (!out.empty()) {
                PaintedText& last = out.back();
                if (last.page == piece.page && std::abs(last.baseline - piece.baseline) < 0.5 &&
                    std::abs(last.right - piece.left) < 0.5) {
                    last.text += piece.text;
                    last.right = piece.right;
                    last.pointSize = std::min(last.pointSize, piece.pointSize);
                    continue;
                }
            }
            out.push_back(piece);
        }
        return out;
    }
};

}  // namespace gui::testing
