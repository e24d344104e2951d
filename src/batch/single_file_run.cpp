// INPUT OUTPUT [STEP...]: one picture; OUTPUT is replaced, but never when it is the input itself
// or a special file.
#include <QDir>
#include <exception>

#include "batch/output_target.h"
#include "batch/pipeline.h"
#include "batch/runs.h"

namespace vexlora::batch {

QTextStream& error_stream() {
    static QTextStream stream(stderr);
    return stream;
}

int run_single_file(const Request& request) {
    QTextStream& err = error_stream();
    try {
        if (is_same_file(request.input, request.output)) {
            throw UsageError(QStringLiteral("OUTPUT %1 is the input picture; the input is never "
                                            "overwritten")
                                 .arg(QDir::toNativeSeparators(request.output))
                                 .toStdString());
        }
        try {
            check_output_target(request.output, Existing::Replace);
        } catch (const std::runtime_error& error) {
            throw UsageError(error.what());
        }
    } catch (const UsageError& error) {
        err << "vexlora-batch: " << error.what() << '\n';
        return EXIT_USAGE;
    }
    PictureHooks hooks;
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
    try {
        process_picture(request.pipeline, request.input, request.output, Existing::Replace, hooks);
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return EXIT_SOME_FAILED;
    }
    return EXIT_ALL_WRITTEN;
}

}  // namespace vexlora::batch
