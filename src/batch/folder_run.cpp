// --out-dir DIR --step STEP... INPUT...: every picture in turn, one in memory at a time; a
// failure is reported and the run goes on; Ctrl+C ends it after the picture in progress, SIGTERM
// and SIGHUP too, but a write in progress is abandoned.
#include <QDir>
#include <QFileInfo>
#include <exception>

#include "batch/folder_inputs.h"
#include "batch/interrupt.h"
#include "batch/pipeline.h"
#include "batch/progress.h"
#include "batch/runs.h"
#include "batch/steps_background.h"

namespace vexlora::batch {
namespace {

// "INPUT: message" on one line, so each failure is one line of a log.
QString failure_line(const QString& input, const QString& message) {
    QString text = message;
    text.replace('\n', ' ');
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(input), text.simplified());
}

BatchPlan checked_plan(const Request& request) {
    BatchPlan plan = plan_outputs(request.inputs, request.out_dir, request.pipeline.format);
    check_distinct_outputs(plan.items);
    check_outputs_are_not_inputs(plan.items);
    prepare_out_dir(request.out_dir);
    return plan;
}

struct Tally {
    int succeeded = 0;
    int failed = 0;
    int not_done = 0;
};

QString summary_line(const Tally& tally) {
    QString line = QStringLiteral("%1 succeeded, %2 failed").arg(tally.succeeded).arg(tally.failed);
    if (tally.not_done > 0) {
        line += QStringLiteral(", %1 not done (interrupted)").arg(tally.not_done);
    }
    return line;
}

enum class Outcome { Written, Failed, Abandoned };

struct ItemRun {
    const Request& request;
    Existing existing;
    ProgressLine& progress;
    int position;
    int total;
};

// One picture, its --time lines and its failure line; the progress line kept below them.
Outcome run_item(const ItemRun& run, const BatchItem& item) {
    QTextStream& err = error_stream();
    const QString name = QFileInfo(item.input).fileName();
    run.progress.show(run.position, run.total, name);
    PictureHooks hooks;
    hooks.should_stop = interrupt_requested;
    hooks.note = [&](const QString& text) {
        run.progress.clear();
        err << failure_line(item.input, text) << '\n';
        err.flush();
        run.progress.show(run.position, run.total, name);
    };
    if (run.request.time) {
        hooks.step_timed = [&](const PlannedStep& step, double ms) {
            run.progress.clear();
            err << name << ' ' << step.text << ' ' << QString::number(ms, 'f', 1) << '\n';
            err.flush();
            run.progress.show(run.position, run.total, name);
        };
    }
    try {
        process_picture(run.request.pipeline, item.input, item.output, run.existing, hooks);
        return Outcome::Written;
    } catch (const Abandoned&) {
        return Outcome::Abandoned;
    } catch (const std::exception& error) {
        run.progress.clear();
        err << failure_line(item.input, error.what()) << '\n';
        err.flush();
        return Outcome::Failed;
    }
}

}  // namespace

int run_folder(const Request& request) {
    QTextStream& err = error_stream();
    BatchPlan plan;
    try {
        plan = checked_plan(request);
    } catch (const UsageError& error) {
        err << "vexlora-batch: " << error.what() << '\n';
        return EXIT_USAGE;
    }
    for (const QString& note : plan.notes) {
        err << note << '\n';
    }
    Tally tally;
    for (const EntryFailure& failure : plan.failures) {
        err << failure_line(failure.input, failure.message) << '\n';
        ++tally.failed;
    }
    err.flush();
    catch_interrupts();
    const BackgroundNetworkLoad network_load(request.pipeline.steps);
    ProgressLine progress(err, standard_error_is_terminal());
    const int total = static_cast<int>(plan.items.size());
    ItemRun run{request, request.overwrite ? Existing::Replace : Existing::Refuse, progress, 0,
                total};
    for (int i = 0; i < total && tally.not_done == 0; ++i) {
        run.position = i + 1;
        const Outcome outcome = interrupt_requested()
                                    ? Outcome::Abandoned
                                    : run_item(run, plan.items[static_cast<size_t>(i)]);
        if (outcome == Outcome::Abandoned) {
            tally.not_done = total - i;
        }
        tally.succeeded += outcome == Outcome::Written;
        tally.failed += outcome == Outcome::Failed;
    }
    progress.clear();
    err << summary_line(tally) << '\n';
    err.flush();
    if (tally.not_done > 0) {
        return interrupted_exit_status();
    }
    return tally.failed > 0 ? EXIT_SOME_FAILED : EXIT_ALL_WRITTEN;
}

}  // namespace vexlora::batch
