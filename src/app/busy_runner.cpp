/*
 * Runs work on a QtConcurrent pool thread while the calling thread spins a local QEventLoop until
 * a QFutureWatcher reports completion, then rethrows any exception the work raised. run and
 * run_cancellable both go through run_with; the cancellable form hands the work a Cancellation
 * that cancel() or the dialog's Cancel button can request. While a run lasts, the object filters
 * application-wide events and drops user input, except input aimed at a cancellable run's progress
 * dialog. busy_, cancel_ and progress_ hold values only during run_with and are cleared before it
 * returns.
 */
#include "app/busy_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "segmentation/cancellation.h"

namespace vexlora {
namespace {

// The event types that count as user input and are held back during a run.
bool is_user_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

BusyRunner::BusyRunner(QWidget* window) : QObject(nullptr), window_(window) {}

void BusyRunner::run(const QString& operation, const std::function<void()>& work) {
    run_with(operation, work, nullptr);
}

void BusyRunner::run_cancellable(const QString& operation,
                                 const std::function<void(Cancellation& cancel)>& work) {
    Cancellation cancellation;
    run_with(
        operation, [&work, &cancellation] { work(cancellation); }, &cancellation);
    // Checked after the run, so a requested stop throws Cancelled even when the work finished
    // normally or threw something else.
    if (cancellation.requested()) {
        throw Cancelled();  // whatever the work made of it, the user asked it to stop
    }
}

// Returns false when no cancellable run is in progress, since cancel_ is set only inside run_with.
bool BusyRunner::cancel() {
    if (!cancel_) {
        return false;
    }
    cancel_->request();
    return true;
}

void BusyRunner::run_with(const QString& operation, const std::function<void()>& work,
                          Cancellation* cancel) {
    // Filled on the worker thread and read only after waitForFinished, so the exception crosses
    // threads safely.
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);

    // A range of 0..0 shows a busy indicator without a percentage, and an empty cancel text gives
    // no button until one of the branches below sets it.
    QProgressDialog progress(operation, QString(), 0, 0, window_);
    progress.setWindowTitle(operation);
    progress.setWindowModality(Qt::ApplicationModal);
    if (cancel) {
        progress.setCancelButtonText(QStringLiteral("Cancel"));
        connect(&progress, &QProgressDialog::canceled, &progress, [cancel, &progress, &operation] {
            cancel->request();
            progress.setLabelText(operation + QStringLiteral(" (cancelling)"));
        });
    } else {
        progress.setCancelButton(nullptr);
    }
    progress.setMinimumDuration(0);
    // reset hides the dialog; with a minimum duration of 0, showing would otherwise start at once
    // instead of after DIALOG_DELAY_MS.
    progress.reset();  // stays hidden until the timer below shows it
    QTimer show_later;
    show_later.setSingleShot(true);
    connect(&show_later, &QTimer::timeout, &progress, [&progress, &operation] {
        progress.setLabelText(operation);
        progress.show();
    });

    busy_ = true;
    cancel_ = cancel;
    progress_ = cancel ? &progress : nullptr;
    qApp->installEventFilter(this);
    // The lambda captures locals by reference, which is sound only because this function waits for
    // the work before returning.
    watcher.setFuture(QtConcurrent::run([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    show_later.start(DIALOG_DELAY_MS);
    // Work that has already ended skips the loop, which might otherwise wait for a finished signal
    // that has already gone.
    if (!watcher.isFinished()) {
        // A cancellable run takes input for its own dialog's "Cancel"; the filter holds back
        // the rest.
        loop.exec(cancel ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    // Ensures the work is over before the referenced locals go away, even if the loop returned for
    // another reason.
    watcher.waitForFinished();
    qApp->removeEventFilter(this);
    busy_ = false;
    cancel_ = nullptr;
    progress_ = nullptr;
    progress.hide();
    emit finished();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool BusyRunner::eventFilter(QObject* watched, QEvent* event) {
    if (busy_ && is_user_input(event->type())) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        const bool for_progress = progress_ && widget && widget->window() == progress_;
        // Returning true swallows the event; only input for widgets inside the cancellable
        // dialog's window gets through.
        return !for_progress;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vexlora
