/*
 * Takes one picture from a path or standard input through decoding, the planned steps, encoding,
 * the metadata merge and a staged write. Each failure is rethrown as std::runtime_error with a
 * message for the user, and cancellations are rethrown as Abandoned. process_picture calls the
 * stages in order. write_result splits the file write into stage_result, which writes a hidden
 * file, and publish_result, which renames it onto the output name.
 */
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

namespace vexlora::batch {

Picture load_picture(const QString& path) {
    try {
        // "-" reads all of standard input before decoding it.
        return is_standard_stream(path) ? decode_picture_bytes(read_standard_input())
                                        : decode_picture_file(path);
    } catch (const std::exception& error) {
        // Every read or decode failure becomes PictureNotRead, so callers can tell it apart from a
        // step's failure.
        throw PictureNotRead(open_failure_message(QString::fromUtf8(error.what())).toStdString());
    }
}

Picture apply_steps(const std::vector<PlannedStep>& steps, Picture picture,
                    const PictureHooks& hooks) {
    const StepContext context{hooks.note, true};
    for (const PlannedStep& step : steps) {
        // Checked only before each step, so a stop asked for during the last step is caught later
        // by writes_abandoned in process_picture.
        if (hooks.should_stop()) {
            throw Abandoned();
        }
        QElapsedTimer timer;
        timer.start();
        try {
            QImage result = step.action(picture, context);
            // The declaration's changes tell replace_pixels what the step alters.
            picture.replace_pixels(std::move(result), step.definition->changes);
        } catch (const Cancelled&) {
            throw Abandoned();  // Ctrl+C stopped the cut-out: the picture is not done, not failed
        } catch (const std::exception& error) {
            // The step's heading, a newline, then the cause.
            throw std::runtime_error(QStringLiteral("%1:\n%2")
                                         .arg(step.definition->failure_heading, error.what())
                                         .toStdString());
        }
        if (hooks.step_timed) {
            // Only steps that succeed are timed; nanoseconds over 1e6 give milliseconds, so
            // 2,500,000 ns is 2.5 ms.
            hooks.step_timed(step, timer.nsecsElapsed() / 1e6);
        }
    }
    return picture;
}

QByteArray encode_result(const Pipeline& pipeline, const QImage& image) {
    // at throws for a format the output table does not hold.
    return output_formats().at(pipeline.format).encode(image, pipeline.options);
}

QByteArray with_kept_metadata(const Pipeline& pipeline, const QByteArray& encoded,
                              const Picture& result) {
    // With --strip-metadata the encoded bytes are returned untouched and --strip-location has no
    // effect.
    if (pipeline.strip_metadata) {
        return encoded;
    }
    return with_picture_facts(encoded, result, pipeline.strip_location);
}

namespace {

// Being noreturn lets stage_result's catch end without a return value.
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
    // publish_new returns false when the name is already taken; only then is taken set.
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
    // Thrown outside the try, so the message is not wrapped again as "Could not write".
    if (taken) {
        throw std::runtime_error(
            QStringLiteral("%1 already exists; it is replaced only with --overwrite")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    }
}

void write_result(const QString& path, const QByteArray& bytes, const QString& input,
                  Existing existing) {
    // Standard output is written directly, with no staging and no replace check.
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
            // Only Replace checks here; with Refuse, publish_new refuses a taken name as it
            // publishes.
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
    // Checked before the read, so a refused output costs no decoding; standard output has nothing
    // to check.
    if (!is_standard_stream(output)) {
        check_output_target(output, existing);
    }
    Picture picture = load_picture(input);
    hooks.picture_loaded();
    picture = apply_steps(pipeline.steps, std::move(picture), hooks);
    if (writes_abandoned()) {
        throw Abandoned();  // nothing will be written: the encoding would be wasted
    }
    const QByteArray bytes =
        with_kept_metadata(pipeline, encode_result(pipeline, picture.pixels()), picture);
    write_result(output, bytes, input, existing);
}

}  // namespace vexlora::batch
