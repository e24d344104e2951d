// vexlora-batch's engine: the whole tool, in a library the program opens for every command it
// does not answer itself (batch/launcher_main.cpp).

#include <QCoreApplication>
#include <QTextStream>

#include "batch/command_line.h"
#include "batch/malloc_arenas.h"
#include "batch/native_names.h"
#include "batch/runs.h"
#include "core/huge_page_malloc.h"
#include "segmentation/network_threads.h"

namespace vexlora::batch {
namespace {

// A cut-out's network load and passes fault in far more fresh memory than the runtime's own
// allocator hands us, and malloc's large blocks on huge pages save most of those faults, a
// sizeable share of a single picture's time (bench_segmentation's
// BM_FreshBatchProcessVsBareLoadAndFirstPass measures a fresh process). glibc takes that setting
// only at start, so such a command starts again once with it; the launcher that runs again is
// small. Commands without a cut-out start once.
void start_again_on_huge_pages_for_cut_outs(const Request& request, char** argv) {
    const bool works =
        request.form == Request::Form::SingleFile || request.form == Request::Form::Folder;
    if (works && any_step_cuts_out(request.pipeline.steps)) {
        restart_with_huge_page_malloc(argv);
    }
}

int run(const QStringList& arguments, const QString& argument_not_utf8, char** argv) {
    Request request;
    try {
        if (!argument_not_utf8.isEmpty()) {
            throw UsageError(QStringLiteral("%1: the name is not valid UTF-8, so it cannot be "
                                            "opened by that name; rename the file")
                                 .arg(argument_not_utf8)
                                 .toStdString());
        }
        request = parse_command_line(arguments);
    } catch (const UsageError& error) {
        error_stream() << "vexlora-batch: " << error.what() << '\n' << usage_text() << '\n';
        return EXIT_USAGE;
    }
    start_again_on_huge_pages_for_cut_outs(request, argv);
    switch (request.form) {
        case Request::Form::Help:
            QTextStream(stdout) << help_text();
            return EXIT_ALL_WRITTEN;
        case Request::Form::Version:
            QTextStream(stdout) << version_text() << '\n';
            return EXIT_ALL_WRITTEN;
        case Request::Form::SingleFile:
            return run_single_file(request);
        case Request::Form::Folder:
            return run_folder(request);
    }
    return EXIT_USAGE;
}

}  // namespace
}  // namespace vexlora::batch

extern "C" __attribute__((visibility("default"))) int vexlora_batch_main(int argc, char* argv[]) {
    vexlora::batch::use_one_malloc_arena();
    QCoreApplication app(argc, argv);
    // No window to leave the CPU to: the network's workers may spin while a pass runs.
    vexlora::set_idle_network_workers(vexlora::IdleNetworkWorkers::SpinDuringPasses);
    return vexlora::batch::run(QCoreApplication::arguments(),
                               vexlora::batch::argument_not_utf8(argc, argv), argv);
}
