/*
 * A Qt message handler, installed once per process, drops every non-fatal message while the
 * calling thread holds a QuietDecoding, and notes whether one reported Qt's allocation limit;
 * libtiff's handlers are cleared at the same moment. SilencedStandardError separately points
 * descriptor 2 at /dev/null, counted under a mutex so that nested and concurrent holders share one
 * redirection.
 */
#include "imaging/codecs/quiet_decoding.h"

#include <QLibrary>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace vexlora {
namespace {

// Per thread, so nested QuietDecoding objects stack and other threads' messages still pass.
thread_local int quiet_depth = 0;
thread_local bool refused_meanwhile = false;
std::atomic<QtMessageHandler> previous_handler{nullptr};

void filtering_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Fatal messages always reach the previous handler.
    if (quiet_depth > 0 && type != QtFatalMsg) {
        if (text.contains(QLatin1String("exceeds the current allocation limit"))) {
            refused_meanwhile = true;
        }
        return;
    }
    if (const QtMessageHandler previous = previous_handler.load()) {
        previous(type, context, text);
    }
}

// libtiff keeps one error and one warning handler per process; Qt's TIFF plugin leaves them at
// the library's defaults, which print to standard error. Where the plugin's libtiff is a shared
// library of its own it is the one found here.
void silence_libtiff() {
    using TiffHandler = void (*)(const char* module, const char* format, va_list arguments);
    using SetTiffHandler = TiffHandler (*)(TiffHandler handler);
    // On Unix this loads libtiff.so.6; if it cannot be loaded, the handlers stay as they were.
    QLibrary libtiff(QStringLiteral("tiff"), 6);
    if (!libtiff.load()) {
        return;
    }
    for (const char* setter : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"}) {
        if (const auto set = reinterpret_cast<SetTiffHandler>(libtiff.resolve(setter))) {
            set(nullptr);
        }
    }
}

void install_once() {
    static std::once_flag installed;
    // call_once keeps a second install from recording filtering_handler as its own previous
    // handler, which would call itself without end.
    std::call_once(installed, [] {
        previous_handler = qInstallMessageHandler(filtering_handler);
        silence_libtiff();
    });
}

}  // namespace

// The enclosing scope's flag is saved and cleared so that this object reports only refusals made
// while it lives.
QuietDecoding::QuietDecoding() : outer_refused_(refused_meanwhile) {
    install_once();
    ++quiet_depth;
    refused_meanwhile = false;
}

QuietDecoding::~QuietDecoding() {
    --quiet_depth;
    // Merged back on exit: a refusal seen by an inner object also shows in the outer one.
    refused_meanwhile = refused_meanwhile || outer_refused_;
}

bool QuietDecoding::allocation_refused() const {
    return refused_meanwhile;
}

namespace {

std::mutex silence_mutex;
int silence_depth = 0;
int saved_standard_error = -1;

}  // namespace

SilencedStandardError::SilencedStandardError() {
    const std::lock_guard<std::mutex> lock(silence_mutex);
    // Only the first holder redirects; later ones just count.
    if (silence_depth++ > 0) {
        return;
    }
    const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If /dev/null will not open, nothing is redirected, and saved_standard_error stays -1, so the
    // destructor restores nothing.
    if (null_device < 0) {
        return;
    }
    // A duplicate keeps the original standard error for restoring; stdio's buffer is flushed first
    // so pending text reaches it.
    saved_standard_error = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_standard_error >= 0) {
        std::fflush(stderr);
        ::dup2(null_device, STDERR_FILENO);
    }
    ::close(null_device);
}

SilencedStandardError::~SilencedStandardError() {
    const std::lock_guard<std::mutex> lock(silence_mutex);
    // Only the last holder restores, and only when a redirection was made.
    if (--silence_depth > 0 || saved_standard_error < 0) {
        return;
    }
    std::fflush(stderr);
    ::dup2(saved_standard_error, STDERR_FILENO);
    ::close(saved_standard_error);
    // Reset so that the next first holder starts anew.
    saved_standard_error = -1;
}

}  // namespace vexlora
