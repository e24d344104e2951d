// INPUT OUTPUT [STEP...]: one picture; OUTPUT is replaced, but never when it is the input itself
// or a special file. Ctrl+C, SIGTERM or SIGHUP abandons the picture before its next step (SIGTERM
// and SIGHUP its write too): nothing is written.
#include <QDir>
#include <QFileInfo>
#include <exception>

#include "batch/interrupt.h"
#include "batch/output_target.h"
#include "batch/pipeline.h"
#include "batch/runs.h"
#include "batch/standard_streams.h"
#include "batch/steps_background.h"

namespace vexlora::batch {
namespace {

// Throws UsageError when OUTPUT must not or cannot be written, before the picture is read.
void check_output(const Request& request) {
    if (is_standard_stream(request.output)) {
        return;
    }
    if (!is_standard_stream(request.input) && is_same_file(request.input, request.output)) {
        throw UsageError(QStringLiteral("OUTPUT %1 is the input picture; the input is never "
                                        "overwritten")
                             .arg(QDir::toNativeSeparators(request.output))
                             .toStdString());
    }
    try {
        check_output_target(request.output, Existing::Replace);
        check_folder_is_writable(QFileInfo(request.output).absolutePath());
    } catch (const std::runtime_error& error) {
        throw UsageError(error.what());
    }
}

}  // namespace

QTextStream& error_stream() {
    static QTextStream stream(stderr);
    return stream;
}

int run_single_file(const Request& request) {
    QTextStream& err = error_stream();
    try {
        check_output(request);
    } catch (const UsageError& error) {
        err << "vexlora-batch: " << error.what() << '\n';
        return EXIT_USAGE;
    }
    PictureHooks hooks;
    // From the picture's read on: standard input is read with Ctrl+C's usual effect, so a
    // prompt waiting for input can still be left.
    hooks.picture_loaded = catch_interrupts;
    hooks.should_stop = interrupt_requested;
    hooks.note = [&err](const QString& text) {
        err << text << '\n';
        err.flush();
    };
    if (request.time) {
        hooks.step_timed = [&err](const PlannedStep& step, double ms) {
            err << step.text << ' ' << QString::number(ms, 'f', 1) << '\n';
            err.flush();
        };
    }
    const BackgroundNetworkLoad network_load(request.pipeline.steps);
    try {
        process_picture(request.pipeline, request.input, request.output, Existing::Replace, hooks);
    } catch (const Abandoned&) {
        err << "vexlora-batch: interrupted; nothing was written\n";
        return interrupted_exit_status();
    } catch (const PictureNotRead& error) {
        // Named as the folder form names it: the message alone could be about OUTPUT too.
        if (!is_standard_stream(request.input)) {
            err << QDir::toNativeSeparators(request.input) << ": ";
        }
        err << error.what() << '\n';
        return EXIT_SOME_FAILED;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return EXIT_SOME_FAILED;
    }
    return EXIT_ALL_WRITTEN;
}

}  // namespace vexlora::batch
