// The file dialogs of the program list the files their types name: the
// import chooser, opened on a folder holding a data collector's .txt, .csv
// and .dat files, lists all three under its first (default) type; and every
// type of every file dialog of the program lists exactly the files whose
// endings it names. The dialog is the one the program opens
// (QtUiPort::newFileDialog), with Qt's own file list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/qt_text.h"
#include "gui/qt_ui_port.h"
#include "gui/report_screen.h"
#include "host/app/collector_import.h"
#include "supplier/sup_window_texts.h"
#include "tests/gui/gui_test_env.h"

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;

// A folder with one file of each ending the program's dialogs name, and one
// of an ending none names.
class FileFolder {
  public:
    FileFolder()
        : path_(fs::temp_directory_path() / ("jxc_file_filters_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
        for (const char* name : {"recv.txt", "stock.csv", "pda.dat", "book.xlsx", "note.png"})
            std::ofstream(path_ / name) << "6901\t12\n";
    }
    ~FileFolder() { fs::remove_all(path_); }
    FileFolder(const FileFolder&) = delete;
    FileFolder& operator=(const FileFolder&) = delete;

    [[nodiscard]] QString path() const { return gui::toQ(path_.string()); }
    [[nodiscard]] static Names all() {
        return {"recv.txt", "stock.csv", "pda.dat", "book.xlsx", "note.png"};
    }

  private:
    fs::path path_;
};

// The entries of a filter as the program writes it ("描述,*.a;*.b,..."):
// each entry's endings, read from the pattern field alone.
std::vector<std::vector<std::string>> entryEndings(const std::string& filter) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = filter.find(',', start);
        fields.push_back(filter.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::vector<std::vector<std::string>> out;
    for (size_t i = 1; i < fields.size(); i += 2) {
        std::vector<std::string> endings;
        size_t at = 0;
        const std::string& patterns = fields[i];
        while (at < patterns.size()) {
            const size_t semi = patterns.find(';', at);
            const std::string one =
                patterns.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
            if (one.rfind("*.", 0) == 0) endings.push_back(one.substr(1));  // ".txt", ".*"
            if (semi == std::string::npos) break;
            at = semi + 1;
        }
        out.push_back(endings);
    }
    return out;
}

// The files `endings` name among the folder's.
Names named(const std::vector<std::string>& endings) {
    Names out;
    for (const std::string& file : FileFolder::all())
        for (const std::string& ending : endings)
            if (ending == ".*" ||
                (file.size() > ending.size() &&
                 file.compare(file.size() - ending.size(), ending.size(), ending) == 0))
                out.insert(file);
    return out;
}

// The files the dialog's list shows (and lets the operator pick) now.
Names listed(QFileDialog& dialog) {
    Names out;
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return out;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex index = model->index(r, 0, root);
        if (!(model->flags(index) & Qt::ItemIsEnabled)) continue;
        out.insert(gui::fromQ(model->data(index).toString()));
    }
    return out;
}

// The list once Qt's file model has read the folder: the files `want`
// names as soon as it shows them, else what it shows after a few seconds.
Names listedOnceRead(QFileDialog& dialog, const Names& want) {
    QElapsedTimer clock;
    clock.start();
    Names now;
    while (clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        now = listed(dialog);
        if (now == want) return now;
        QThread::msleep(20);
    }
    return now;
}

std::string joined(const Names& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

TEST(FileFilters, TheImportChooserListsTheCollectorFilesUnderItsDefaultType) {
    gui::testing::application();
    const FileFolder folder;
    std::unique_ptr<QFileDialog> dialog(
        gui::QtUiPort::newFileDialog(nullptr, host::app::kCollectorImportTitle, folder.path(),
                                     host::app::kCollectorFileFilter, false));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    // The type the chooser opens on is its first.
    EXPECT_EQ(dialog->selectedNameFilter(), dialog->nameFilters().front());
    const Names want{"recv.txt", "stock.csv", "pda.dat"};
    EXPECT_EQ(joined(listedOnceRead(*dialog, want)), joined(want));
}

TEST(FileFilters, EveryTypeOfEveryFileDialogListsTheFilesItNames) {
    gui::testing::application();
    const FileFolder folder;
    struct Dialog {
        const char* what;
        std::string filter;
        bool saving;
    };
    const std::vector<Dialog> dialogs = {
        {"导入 of the documents and the count sheet", host::app::kCollectorFileFilter, false},
        {"数据导出 of the supplier settlement", supplier::texts::kExportFilter, true},
        {"the supplier settlement's second export", supplier::texts::kTextFilter, true},
        {"导出CSV of the report screen", gui::kReportCsvFilter, true},
        {"导出Excel of the report screen", gui::kReportXlsxFilter, true},
    };
    for (const Dialog& d : dialogs) {
        std::unique_ptr<QFileDialog> dialog(
            gui::QtUiPort::newFileDialog(nullptr, d.what, folder.path(), d.filter, d.saving));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        const auto entries = entryEndings(d.filter);
        ASSERT_EQ(static_cast<size_t>(dialog->nameFilters().size()), entries.size()) << d.what;
        for (size_t e = 0; e < entries.size(); ++e) {
            dialog->selectNameFilter(dialog->nameFilters()[static_cast<int>(e)]);
            const Names want = named(entries[e]);
            ASSERT_FALSE(want.empty()) << d.what;
            EXPECT_EQ(joined(listedOnceRead(*dialog, want)), joined(want))
                << d.what << ", type " << gui::fromQ(dialog->nameFilters()[static_cast<int>(e)]);
        }
    }
}

}  // namespace
