#include "batch/pipeline.h"

#include <QDir>
#include <QElapsedTimer>
#include <exception>
#include <utility>

#include "batch/standard_streams.h"
#include "core/cancellation.h"
#include "core/file_write.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/open_failure.h"
#include "tools/crop_rotate.h"

namespace vexlora::batch {

DecodedPicture load_decoded_picture(const QString& path) {
    try {
        return is_standard_stream(path) ? decode_picture_bytes(read_standard_input())
                                        : decode_picture_file(path);
    } catch (const std::exception& error) {
        throw PictureNotRead(open_failure_message(QString::fromUtf8(error.what())).toStdString());
    }
}

namespace {

// The hooks of the picture whose steps run on this thread, for step_note, and its file's
// orientation tag.
thread_local const PictureHooks* current_hooks = nullptr;
thread_local int current_orientation = 1;
thread_local bool dropped_after_step = false;

struct CurrentPicture {
    CurrentPicture(const PictureHooks& hooks, int orientation)
        : previous(current_hooks), previous_orientation(current_orientation) {
        current_hooks = &hooks;
        current_orientation = orientation;
    }
    ~CurrentPicture() {
        current_hooks = previous;
        current_orientation = previous_orientation;
    }
    CurrentPicture(const CurrentPicture&) = delete;
    CurrentPicture& operator=(const CurrentPicture&) = delete;
    const PictureHooks* previous;
    int previous_orientation;
};

}  // namespace

void step_note(const QString& text) {
    if (current_hooks && current_hooks->note) {
        current_hooks->note(text);
    }
}

int current_stored_orientation() {
    return current_orientation;
}

bool picture_dropped_after_step() {
    return dropped_after_step;
}

namespace {

// While a step of apply_steps runs: its picture is replaced by the step's result.
struct DroppedAfterStep {
    DroppedAfterStep() : previous(dropped_after_step) { dropped_after_step = true; }
    ~DroppedAfterStep() { dropped_after_step = previous; }
    DroppedAfterStep(const DroppedAfterStep&) = delete;
    DroppedAfterStep& operator=(const DroppedAfterStep&) = delete;
    bool previous;
};

}  // namespace

QImage apply_steps(const std::vector<PlannedStep>& steps, QImage image, const PictureHooks& hooks,
                   int stored_orientation) {
    const CurrentPicture current(hooks, stored_orientation);
    for (const PlannedStep& step : steps) {
        if (hooks.should_stop()) {
            throw Abandoned();
        }
        QElapsedTimer timer;
        timer.start();
        try {
            const DroppedAfterStep dropped;
            image = step.action(image);
        } catch (const Cancelled&) {
            throw Abandoned();  // Ctrl+C stopped the cut-out: the picture is not done, not failed
        } catch (const std::exception& error) {
            throw std::runtime_error(QStringLiteral("%1:\n%2")
                                         .arg(step.definition->failure_heading, error.what())
                                         .toStdString());
        }
        if (hooks.step_timed) {
            hooks.step_timed(step, timer.nsecsElapsed() / 1e6);
        }
    }
    return image;
}

QByteArray encode_result(const Pipeline& pipeline, const QImage& image) {
    return output_formats().at(pipeline.format).encode(image, pipeline.options);
}

QByteArray with_kept_metadata(const Pipeline& pipeline, const QByteArray& encoded,
                              const QImage& result, const DecodedPicture& source) {
    if (pipeline.strip_metadata || source.metadata.is_empty()) {
        return encoded;
    }
    bool reshaped = false;
    for (const PlannedStep& step : pipeline.steps) {
        reshaped = reshaped || crop_rotate::reshapes_picture(step.definition->name);
    }
    return with_photo_metadata(encoded, source.metadata,
                               MetadataCorrections{result.size(), reshaped ? 1 : source.orientation,
                                                   pipeline.strip_location});
}

namespace {

[[noreturn]] void throw_write_failure(const QString& path, const std::exception& error) {
    const QString target = is_standard_stream(path) ? QStringLiteral("standard output") : path;
    throw std::runtime_error(
        QStringLiteral("Could not write %1:\n%2").arg(target, error.what()).toStdString());
}

}  // namespace

std::unique_ptr<PendingFile> stage_result(const QString& path, const QByteArray& bytes) {
    try {
        auto staged = std::make_unique<PendingFile>(path);
        staged->write(bytes);
        return staged;
    } catch (const WriteAbandoned&) {
        throw Abandoned();
    } catch (const std::exception& error) {
        throw_write_failure(path, error);
    }
}

void publish_result(PendingFile& staged, const QString& path, const QString& input,
                    Existing existing) {
    bool taken = false;
    try {
        if (existing == Existing::Refuse) {
            taken = !staged.publish_new(path);
        } else {
            staged.publish_replacing(path, input);
        }
    } catch (const WriteAbandoned&) {
        throw Abandoned();
    } catch (const std::exception& error) {
        throw_write_failure(path, error);
    }
    if (taken) {
        throw std::runtime_error(
            QStringLiteral("%1 already exists; it is replaced only with --overwrite")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    }
}

void write_result(const QString& path, const QByteArray& bytes, const QString& input,
                  Existing existing) {
    if (is_standard_stream(path)) {
        try {
            write_standard_output(bytes);
        } catch (const WriteAbandoned&) {
            throw Abandoned();
        } catch (const std::exception& error) {
            throw_write_failure(path, error);
        }
        return;
    }
    if (existing == Existing::Replace) {
        try {
            check_replaceable(path, input);  // before any work
        } catch (const std::exception& error) {
            throw_write_failure(path, error);
        }
    }
    const std::unique_ptr<PendingFile> staged = stage_result(path, bytes);
    publish_result(*staged, path, input, existing);
}

void process_picture(const Pipeline& pipeline, const QString& input, const QString& output,
                     Existing existing, const PictureHooks& hooks) {
    if (!is_standard_stream(output)) {
        check_output_target(output, existing);
    }
    DecodedPicture picture = load_decoded_picture(input);
    hooks.picture_loaded();
    const QImage result =
        apply_steps(pipeline.steps, std::move(picture.image), hooks, picture.orientation);
    if (writes_abandoned()) {
        throw Abandoned();  // nothing will be written: the encoding would be wasted
    }
    const QByteArray bytes =
        with_kept_metadata(pipeline, encode_result(pipeline, result), result, picture);
    write_result(output, bytes, input, existing);
}

}  // namespace vexlora::batch
