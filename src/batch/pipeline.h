#pragma once
// One picture through the pipeline: decode, the steps in order, encode, an atomic write. Both
// forms of the command line run every picture through these functions.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

#include "batch/command_line.h"
#include "batch/output_target.h"
#include "core/file_write.h"
#include "imaging/codecs/decode.h"

namespace vexlora::batch {

// The picture was abandoned between two steps because the run is being stopped.
struct Abandoned : std::runtime_error {
    Abandoned() : std::runtime_error("abandoned") {}
};

// The input could not be opened or decoded: its open_failure_message
// (imaging/codecs/open_failure.h).
struct PictureNotRead : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PictureHooks {
    // Told each step's computation time in milliseconds.
    std::function<void(const PlannedStep& step, double ms)> step_timed;
    // Asked before each step; true abandons the picture (throws Abandoned).
    std::function<bool()> should_stop = [] { return false; };
    // Told when the picture has been read, before the first step.
    std::function<void()> picture_loaded = [] {};
    // Shows a step's note (StepContext::tell) for this picture.
    std::function<void(const QString& text)> note;
};

// Each throws std::runtime_error with the editor's text for the failure (load_picture:
// PictureNotRead). A path "-" is standard input or output.
// The picture with the facts its file records.
Picture load_picture(const QString& path);
// Each step's result replaces the picture's pixels with what the step's declaration says it
// changes (Picture::replace_pixels).
Picture apply_steps(const std::vector<PlannedStep>& steps, Picture picture,
                    const PictureHooks& hooks);
QByteArray encode_result(const Pipeline& pipeline, const QImage& image);
// The encoded output carrying the input's metadata as the pipeline keeps it (none with
// --strip-metadata, no GPS with --strip-location), corrected for the written picture: its size,
// and orientation 1 once a step changed its geometry. Formats without a place for it (BMP, the
// icon) come back unchanged.
QByteArray with_kept_metadata(const Pipeline& pipeline, const QByteArray& encoded,
                              const Picture& result);
// Never over `input` itself, whatever name reaches it (file_write.h). With Existing::Refuse the
// name is taken only if it is still free as the finished file is renamed onto it: another run
// writing into the same folder may have taken it meanwhile ("DIR/NAME already exists"). Throws
// Abandoned when writes are abandoned (the program is ending).
void write_result(const QString& path, const QByteArray& bytes, const QString& input,
                  Existing existing);
// write_result in two parts, so the slow part (the bytes flushed to the disk) can overlap other
// work while the names are taken in order: the bytes in a hidden file beside `path` (a file, not
// "-"), then that file renamed onto `path`. The same failures as write_result.
std::unique_ptr<PendingFile> stage_result(const QString& path, const QByteArray& bytes);
void publish_result(PendingFile& staged, const QString& path, const QString& input,
                    Existing existing);

// All four in order. The output target is checked before the picture is read, so a refused
// output costs no work; the write itself refuses a name taken meanwhile.
void process_picture(const Pipeline& pipeline, const QString& input, const QString& output,
                     Existing existing, const PictureHooks& hooks);

}  // namespace vexlora::batch
