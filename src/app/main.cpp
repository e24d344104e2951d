// Program entry: prepare the environment, find the program directory, build and show the window.

#include <QApplication>
#include <QTimer>

#include "app/assets.h"
#include "app/background_preload.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "app/termination_signals.h"
#include "review/rating_dialog.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/kept_mask.h"

int main(int argc, char* argv[]) {
    // Before any library loads: the segmentation component runs its network through ONNX.
    qputenv("U2NET_BACKEND", "onnx");

    QApplication app(argc, argv);
    vexlora::set_base_dir(vexlora::locate_program_directory());
    QApplication::setApplicationName(QString::fromLatin1(vexlora::APP_NAME));

    vexlora::WindowServices services;
    services.prompts = std::make_shared<vexlora::QtPrompts>();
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
        [network](vexlora::Cancellation& cancel) { network->warm_up(&cancel); });
    QTimer::singleShot(0, &window, [&preload] { preload.start(); });

    // A file given as the only argument opens at start, so "Open with" works.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 2) {
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &window, [&window, path] { window.load_input_image(path); });
    }
    return QApplication::exec();
}
