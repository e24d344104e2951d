// Program entry: prepare the environment, find the program directory, build and show the window.

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include "app/background_preload.h"
#include "app/editor_command_line.h"
#include "app/termination_signals.h"
#include "core/exit_statuses.h"
#include "core/huge_page_malloc.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/kept_mask.h"
#include "segmentation/network_threads.h"
#include "ui/review/rating_dialog.h"
#include "ui/shell/assets.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_prompts.h"

namespace {

// --help and --version answered on standard output; false for any other line.
bool answered(const vexlora::EditorCommandLine& line) {
    using Action = vexlora::EditorCommandLine::Action;
    if (line.action == Action::Help || line.action == Action::Version) {
        QTextStream(stdout) << (line.action == Action::Help
                                    ? vexlora::editor_help_text()
                                    : vexlora::editor_version_text() + '\n');
        return true;
    }
    return false;
}

QStringList arguments_of(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    vexlora::restart_with_huge_page_malloc(argv);
    // The start-up order sets this first, before any library loads or initialises. Nothing in
    // this program reads it (the network always runs through ONNX Runtime); it is kept for a
    // segmentation component that does.
    qputenv("U2NET_BACKEND", "onnx");
    // Help and version need no display, so they are answered before the application exists.
    if (answered(vexlora::parse_editor_command_line(arguments_of(argc, argv)))) {
        return 0;
    }

    QApplication app(argc, argv);
    // Read again from the application's arguments: Qt has taken its own options (-platform,
    // -style, …) out of them, and on Windows they keep the names' Unicode.
    const vexlora::EditorCommandLine line =
        vexlora::parse_editor_command_line(QApplication::arguments());
    if (answered(line)) {
        return 0;
    }
    if (line.action == vexlora::EditorCommandLine::Action::Refused) {
        QTextStream(stderr) << "vexlora: " << line.error << '\n'
                            << vexlora::editor_usage_text() << '\n';
        return vexlora::EXIT_USAGE;
    }
    vexlora::set_base_dir(vexlora::locate_program_directory());
    QApplication::setApplicationName(QString::fromLatin1(vexlora::APP_NAME));

    vexlora::WindowServices services;
    services.prompts = std::make_shared<vexlora::QtPrompts>();
    // The window's thread must never wait for the CPU behind the network's idle workers.
    vexlora::set_idle_network_workers(vexlora::IdleNetworkWorkers::Sleep);
    const auto network = std::make_shared<vexlora::IsNetSegmenter>(vexlora::base_dir());
    services.segmenter = std::make_shared<vexlora::KeptMaskSegmenter>(network);
    // The settings folder is fixed now; it is created only at the first close.
    const auto review = vexlora::default_review_environment(QString::fromLatin1(vexlora::APP_NAME));
    services.close_prompt = [prompts = services.prompts, review](QWidget* parent) {
        vexlora::show_rating_prompt_if_needed(parent, *prompts, review);
    };
    vexlora::AdvancedVexlora window(services);
    // SIGTERM or SIGINT ends the editor without leaving a half-written file.
    vexlora::end_editor_on_termination_signals(window);
    window.show();
    // Declared after the window: at exit it stops its warm-up and joins before anything goes.
    vexlora::BackgroundPreload preload(
        [network] { network->load(); },
        [network](vexlora::Cancellation& cancel) { network->warm_up(cancel); });
    QTimer::singleShot(0, &window, [&preload] { preload.start(); });

    // The picture given opens at start, so "Open with" works.
    if (!line.not_opened.isEmpty()) {
        QTextStream(stderr) << vexlora::not_opened_message(line.not_opened) << '\n';
    }
    if (!line.picture.isEmpty()) {
        const QString path = line.picture;
        QTimer::singleShot(0, &window, [&window, path] { window.load_input_image(path); });
    }
    return QApplication::exec();
}
