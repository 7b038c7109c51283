// The smallest Qt program that shows what jxc's start shows: a main window
// with a menu bar, an MDI area and a status bar, pictured into a PNG file as
// `jxc --screenshot` pictures its first frame, then ended. startup_bench
// measures jxc's start against this one.
//   minimal_frame FILE.png
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: minimal_frame FILE.png\n");
        return 2;
    }
    QApplication application(argc, argv);
    QMainWindow frame;
    for (const char* title : {"系统(&S)", "库存盘点", "库存单据", "报表(&R)", "窗口(&W)"})
        frame.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("..."));
    frame.setCentralWidget(new QMdiArea);
    frame.statusBar()->showMessage(QStringLiteral("操作员"));
    frame.resize(1280, 800);
    frame.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const bool saved = frame.grab().save(QString::fromLocal8Bit(argv[1]));
    return saved ? 0 : 1;
}
