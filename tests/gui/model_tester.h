#pragma once
// Runs a model under QAbstractItemModelTester for the life of the object and
// collects what the tester reports (its warnings), so a test can require
// that the model kept Qt's model rules through everything it did.

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>
#include <memory>

namespace gui::testing {

class ModelRules {
  public:
    explicit ModelRules(QAbstractItemModel* model) {
        reports() = {};
        previous_ = qInstallMessageHandler(&ModelRules::collect);
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelRules() {
        tester_.reset();
        qInstallMessageHandler(previous_);
    }
    ModelRules(const ModelRules&) = delete;
    ModelRules& operator=(const ModelRules&) = delete;

    // What the tester reported so far, one line each.
    QString broken() const { return reports().join('\n'); }

  private:
    static QStringList& reports() {
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            QString::fromUtf8(context.category).contains(QStringLiteral("modeltest")))
            reports() << text;
        else if (type == QtWarningMsg && text.contains(QStringLiteral("FAIL!")))
            reports() << text;
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

}  // namespace gui::testing
