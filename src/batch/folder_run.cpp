// --out-dir DIR --step STEP... INPUT...: several pictures in flight at once (folder_pipeline.h),
// each finished in input order; a failure is reported and the run goes on; Ctrl+C ends it after
// the picture in progress (the first not yet finished), SIGTERM and SIGHUP too, but a write in
// progress is abandoned.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "batch/folder_inputs.h"
#include "batch/folder_pipeline.h"
#include "batch/interrupt.h"
#include "batch/malloc_arenas.h"
#include "batch/pipeline.h"
#include "batch/progress.h"
#include "batch/runs.h"
#include "batch/standard_streams.h"
#include "batch/steps_background.h"
#include "core/huge_pages.h"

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

// The lines of each picture, shown as they come for the picture in progress (the first not yet
// finished) and kept for the others until it is their turn, below the progress line.
class OrderedMessages {
  public:
    OrderedMessages(QTextStream& stream, ProgressLine& progress, const BatchPlan& plan)
        : stream_(stream),
          progress_(progress),
          plan_(plan),
          kept_(plan.items.size()),
          total_(static_cast<int>(plan.items.size())) {}

    void write(int index, const QString& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (index != current_) {
            kept_[static_cast<size_t>(index)] << line;
            return;
        }
        progress_.clear();
        stream_ << line << '\n';
        stream_.flush();
        show_progress();
    }

    bool is_current(int index) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return index == current_;
    }

    // `index` is now the picture in progress.
    void start(int index) {
        const std::lock_guard<std::mutex> lock(mutex_);
        current_ = index;
        show_progress();
        if (index >= total_) {
            return;
        }
        QStringList& kept = kept_[static_cast<size_t>(index)];
        if (!kept.isEmpty()) {
            progress_.clear();
            for (const QString& line : kept) {
                stream_ << line << '\n';
            }
            stream_.flush();
            kept.clear();
            show_progress();
        }
    }

  private:
    void show_progress() {
        if (current_ < total_) {
            progress_.show(current_ + 1, total_,
                           QFileInfo(plan_.items[static_cast<size_t>(current_)].input).fileName());
        }
    }

    QTextStream& stream_;
    ProgressLine& progress_;
    const BatchPlan& plan_;
    std::mutex mutex_;
    std::vector<QStringList> kept_;
    const int total_;
    int current_ = -1;
};

// What a picture's work in flight left for its turn.
struct Prepared {
    Outcome outcome = Outcome::Abandoned;
    std::unique_ptr<PendingFile> staged;
    QString failure;
};

// Cut-outs already use every core: two at once would only compete for them and for memory.
std::vector<PlannedStep> cut_outs_one_at_a_time(std::vector<PlannedStep> steps,
                                                std::mutex& cut_out) {
    for (PlannedStep& step : steps) {
        if (step.definition && step.definition->cuts_out) {
            step.action = [action = step.action, &cut_out](const Picture& picture,
                                                           const StepContext& context) {
                const std::lock_guard<std::mutex> lock(cut_out);
                return action(picture, context);
            };
        }
    }
    return steps;
}

qint64 pixel_bytes(const QImage& image) {
    return static_cast<qint64>(image.sizeInBytes());
}

// The tool starts with one malloc arena, so that the network loads fast on a thread of its own
// while the first picture is read. Without a cut-out, the pictures in flight on every core need
// arenas of their own, or every block they take waits for that one; with one, the cut-out (one
// at a time) is the work, and the setting stays.
void arenas_for_every_worker(const std::vector<PlannedStep>& steps) {
    if (!any_step_cuts_out(steps)) {
        use_malloc_arenas_per_core();
    }
}

// The pixels a picture leaves are taken by the next one (photos of a folder mostly share their
// size), so its pages are not faulted in and zeroed afresh.
class KeptPixelBlocks {
  public:
    KeptPixelBlocks() { keep_handed_back_blocks(static_cast<size_t>(KEPT_PIXEL_BYTES)); }
    ~KeptPixelBlocks() { keep_handed_back_blocks(0); }
    KeptPixelBlocks(const KeptPixelBlocks&) = delete;
    KeptPixelBlocks& operator=(const KeptPixelBlocks&) = delete;
};

class FolderRun {
  public:
    FolderRun(const Request& request, const BatchPlan& plan, OrderedMessages& messages)
        : request_(request),
          plan_(plan),
          messages_(messages),
          existing_(request.overwrite ? Existing::Replace : Existing::Refuse),
          steps_(cut_outs_one_at_a_time(request.pipeline.steps, cut_out_)),
          prepared_(plan.items.size()) {}

    // Everything up to the bytes flushed to a hidden file beside the output.
    void prepare(int index, InFlightTicket& ticket) {
        const BatchItem& item = plan_.items[static_cast<size_t>(index)];
        Prepared& result = prepared_[static_cast<size_t>(index)];
        const QString name = QFileInfo(item.input).fileName();
        PictureHooks hooks;
        hooks.should_stop = interrupt_requested;
        hooks.note = [&](const QString& text) {
            messages_.write(index, failure_line(item.input, text));
        };
        if (request_.time) {
            hooks.step_timed = [&](const PlannedStep& step, double ms) {
                messages_.write(
                    index,
                    QStringLiteral("%1 %2 %3").arg(name, step.text, QString::number(ms, 'f', 1)));
            };
        }
        try {
            if (interrupt_requested()) {
                throw Abandoned();
            }
            check_output_target(item.output, existing_);
            Picture picture = load_picture(item.input);
            ticket.resize(pixel_bytes(picture.pixels()));
            picture = apply_steps(steps_, std::move(picture), hooks);
            ticket.resize(pixel_bytes(picture.pixels()));
            if (writes_abandoned() || stopping_behind(index)) {
                throw Abandoned();  // nothing will be written: the encoding would be wasted
            }
            const QByteArray bytes = with_kept_metadata(
                request_.pipeline, encode_result(request_.pipeline, picture.pixels()), picture);
            picture = Picture();
            ticket.resize(0);
            if (stopping_behind(index)) {
                throw Abandoned();
            }
            result.staged = stage_result(item.output, bytes);
            result.outcome = Outcome::Written;
        } catch (const Abandoned&) {
            result.outcome = Outcome::Abandoned;
        } catch (const std::exception& error) {
            result.outcome = Outcome::Failed;
            result.failure = failure_line(item.input, error.what());
        } catch (...) {
            result.outcome = Outcome::Failed;
            result.failure = failure_line(item.input, QStringLiteral("Unknown error"));
        }
    }

    // In input order: the name taken, or the failure told. False ends the run.
    bool settle(int index) {
        const BatchItem& item = plan_.items[static_cast<size_t>(index)];
        Prepared& result = prepared_[static_cast<size_t>(index)];
        const int total = static_cast<int>(plan_.items.size());
        if (result.outcome == Outcome::Written) {
            try {
                publish_result(*result.staged, item.output, item.input, existing_);
            } catch (const Abandoned&) {
                result.outcome = Outcome::Abandoned;
            } catch (const std::exception& error) {
                result.outcome = Outcome::Failed;
                result.failure = failure_line(item.input, error.what());
            }
            result.staged.reset();
        }
        switch (result.outcome) {
            case Outcome::Written:
                ++tally_.succeeded;
                break;
            case Outcome::Failed:
                messages_.write(index, result.failure);
                ++tally_.failed;
                break;
            case Outcome::Abandoned:
                tally_.not_done = total - index;
                return false;
        }
        // As before a picture starts: a request now leaves the rest not done.
        if (index + 1 < total && interrupt_requested()) {
            tally_.not_done = total - index - 1;
            return false;
        }
        messages_.start(index + 1);
        return true;
    }

    Tally& tally() { return tally_; }

  private:
    // Once a stop is asked, only the picture in progress goes on: those behind it stay not done.
    bool stopping_behind(int index) {
        return interrupt_requested() && !messages_.is_current(index);
    }

    const Request& request_;
    const BatchPlan& plan_;
    OrderedMessages& messages_;
    const Existing existing_;
    std::mutex cut_out_;
    const std::vector<PlannedStep> steps_;
    std::vector<Prepared> prepared_;
    Tally tally_;
};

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
    OrderedMessages messages(err, progress, plan);
    FolderRun run(request, plan, messages);
    const int total = static_cast<int>(plan.items.size());
    OrderedStages stages;
    stages.estimate_bytes = [&](int index) {
        return admission_bytes(plan.items[static_cast<size_t>(index)].input);
    };
    stages.prepare = [&](int index, InFlightTicket& ticket) { run.prepare(index, ticket); };
    stages.settle = [&](int index) { return run.settle(index); };
    messages.start(0);
    arenas_for_every_worker(request.pipeline.steps);
    InFlightBudget budget(default_in_flight_limits(any_step_cuts_out(request.pipeline.steps)));
    const KeptPixelBlocks kept;
    run_in_order(total, budget, stages);
    const Tally& tally_run = run.tally();
    tally.succeeded += tally_run.succeeded;
    tally.failed += tally_run.failed;
    tally.not_done = tally_run.not_done;
    progress.clear();
    err << summary_line(tally) << '\n';
    err.flush();
    if (tally.not_done > 0) {
        return interrupted_exit_status();
    }
    return tally.failed > 0 ? EXIT_SOME_FAILED : EXIT_ALL_WRITTEN;
}

}  // namespace vexlora::batch
