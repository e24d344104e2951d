// What the editor holds for one huge picture: a 16384 × 16384 PNG (a gradient, small on disk)
// loaded into the window, then ten edits. Prints the longest gap of the GUI thread's event loop
// during the load and the process's peak resident memory, against the undo budget
// (VEXLORA_UNDO_BUDGET_MB). Run it alone: bin/bench_memory [side] (under /usr/bin/time -v for
// the same peak from outside).

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "document/undo_history.h"
#include "imaging/codecs/png.h"
#include "tools/enhancement.h"
#include "ui/shell/busy_runner.h"
#include "ui/shell/main_window.h"
#include "ui/shell/prompts.h"

namespace vexlora::bench {
namespace {

// Builds a square gradient PNG of the requested side, once per side and kept in the temporary
// folder, then opens it in the main window on the offscreen platform and measures what that costs.
// Prompts are replaced by SilentPrompts, so no dialog can block the run. A 5 ms timer on the GUI
// thread records the longest time between its ticks while load_input_image runs. Peak RSS is
// printed before the load, after it, and after each of ten edits along with the undo snapshot
// count. It finishes with the undo budget and the picture's size in MiB.
class SilentPrompts : public Prompts {
  public:
    // Only warnings, errors and errors with an action reach stderr. Every request for a file,
    // colour, confirmation or dialog gets an empty, false or zero answer.
    void warning(QWidget*, const QString&, const QString& text) override { report(text); }
    void critical(QWidget*, const QString&, const QString& text) override { report(text); }
    void information(QWidget*, const QString&, const QString&) override {}
    QString open_file(QWidget*, const QString&, const QString&, const QString&,
                      const QString&) override {
        return {};
    }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }
    bool critical_with_action(QWidget*, const QString&, const QString& text,
                              const QString&) override {
        report(text);
        return false;
    }
    std::optional<QColor> choose_color(QWidget*) override { return std::nullopt; }
    int run_dialog(QDialog&) override { return 0; }

  private:
    static void report(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// Written once and kept in the temporary folder: encoding a gigabyte of pixels takes a while.
QString huge_gradient_png(int side) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("vexlora-bench-gradient-%1.png").arg(side));
    // An existing file for this side is reused as it is and never rewritten.
    if (!QFile::exists(path)) {
        QImage image(side, side, QImage::Format_RGBA8888);
        for (int y = 0; y < side; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < side; ++x) {
                // Red follows x and green follows y, each from 0 up to 254. For example, with side
                // 16384 and x 8192, red is 8192*255/16384 = 127.
                row[4 * x] = uchar(x * 255 / side);
                row[4 * x + 1] = uchar(y * 255 / side);
                row[4 * x + 2] = 128;
                row[4 * x + 3] = 255;
            }
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encode_png(image)) <= 0) {
            return {};
        }
    }
    return path;
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is a high-water mark in kilobytes, so the value never falls between calls
    // and dividing by 1024 gives MB.
    return usage.ru_maxrss / 1024.0;
}

}  // namespace
}  // namespace vexlora::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace vexlora;
    // A missing argument means 16384, and any side below 64 is raised to 64. A non-numeric
    // argument parses as 0, so it also becomes 64.
    const int side = argc > 1 ? std::max(64, QString::fromLocal8Bit(argv[1]).toInt()) : 16384;
    const QString path = bench::huge_gradient_png(side);
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot write the test picture\n");
        return 1;
    }
    WindowServices services;
    services.prompts = std::make_shared<bench::SilentPrompts>();
    AdvancedVexlora window(services);
    window.show();
    // Lets the show finish its work so the baseline excludes the window's first layout.
    QApplication::processEvents();
    const double before_load_mb = bench::peak_rss_mb();

    QElapsedTimer since_tick;
    qint64 longest_gap_ms = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longest_gap_ms = std::max(longest_gap_ms, since_tick.restart()); });
    ticks.start(5);
    since_tick.start();
    QElapsedTimer load_time;
    load_time.start();
    if (!window.load_input_image(path)) {
        return 1;
    }
    // Covers the stretch from the last tick to the load's return. A load that never yields would
    // otherwise record no gap at all.
    longest_gap_ms = std::max(longest_gap_ms, since_tick.elapsed());
    ticks.stop();
    std::printf("load: %lld ms, longest GUI gap %lld ms, peak RSS %.0f MB (%.0f MB before)\n",
                static_cast<long long>(load_time.elapsed()), static_cast<long long>(longest_gap_ms),
                bench::peak_rss_mb(), before_load_mb);

    for (int edit = 1; edit <= 10; ++edit) {
        const ToolDeclaration& tool =
            edit % 2 ? enhancement::AUTO_WHITE_BALANCE : enhancement::DENOISE;
        if (!window.apply_tool(tool)) {
            return 1;
        }
        std::printf("edit %2d: peak RSS %.0f MB, %zu snapshots\n", edit, bench::peak_rss_mb(),
                    window.document().history().size());
    }
    // Both figures are in MiB (>> 20 and / 2^20) so they can be read against the peak RSS lines.
    std::printf("budget %zu MB; picture %.0f MB\n", UndoHistory::default_budget_bytes() >> 20,
                double(window.document().edited_image().sizeInBytes()) / (1 << 20));
    return 0;
}
