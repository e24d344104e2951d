#include "ui/shell/busy_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/cancellation.h"

namespace vexlora {
namespace {

bool is_user_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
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

// Whether the event goes to the progress dialog or one of its controls (or to its window).
bool belongs_to(const QObject* watched, const QWidget* dialog) {
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        return widget->window() == dialog;
    }
    if (const auto* window = qobject_cast<const QWindow*>(watched)) {
        return window == dialog->windowHandle();
    }
    return false;
}

const char* const CANCELLING_NOTE = " (cancelling)";
// What a title bar takes beside its title: the icon, the minimise, maximise and close buttons and
// their padding (a window manager cuts the title short otherwise).
constexpr int TITLE_BAR_BUTTONS = 180;
constexpr int LABEL_MARGINS = 60;

// Wide enough for the title in a title bar's bold beside its buttons, and for the longest label.
int progress_width(const QWidget& dialog, const QString& operation) {
    QFont bold = dialog.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(operation) + TITLE_BAR_BUTTONS;
    const int label =
        dialog.fontMetrics().horizontalAdvance(operation + QString::fromLatin1(CANCELLING_NOTE)) +
        LABEL_MARGINS;
    return std::max(title, label);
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
    if (cancellation.requested()) {
        throw Cancelled();  // whatever the work made of it, the user asked it to stop
    }
}

bool BusyRunner::cancel() {
    if (!cancel_) {
        return false;
    }
    cancel_->request();
    return true;
}

void BusyRunner::run_with(const QString& operation, const std::function<void()>& work,
                          Cancellation* cancel) {
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);

    QProgressDialog progress(operation, QString(), 0, 0, window_);
    progress.setWindowTitle(operation);
    progress.setWindowModality(Qt::ApplicationModal);
    if (cancel) {
        progress.setCancelButtonText(QStringLiteral("Cancel"));
        connect(&progress, &QProgressDialog::canceled, &progress, [cancel, &progress, &operation] {
            cancel->request();
            progress.setLabelText(operation + QString::fromLatin1(CANCELLING_NOTE));
        });
    } else {
        progress.setCancelButton(nullptr);
    }
    progress.setMinimumDuration(0);
    progress.reset();  // stays hidden until the timer below shows it
    QTimer show_later;
    show_later.setSingleShot(true);
    connect(&show_later, &QTimer::timeout, &progress, [&progress, &operation] {
        progress.setLabelText(operation);
        progress.ensurePolished();  // the theme's font, measured
        progress.setMinimumWidth(progress_width(progress, operation));
        progress.show();
    });

    busy_ = true;
    cancel_ = cancel;
    progress_ = &progress;
    qApp->installEventFilter(this);
    watcher.setFuture(QtConcurrent::run([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    show_later.start(DIALOG_DELAY_MS);
    // User input is delivered meanwhile, so the filter can discard it: excluding it from the
    // loop would only hold it back until the work is done, and then carry it out.
    if (!watcher.isFinished()) {
        loop.exec();
    }
    watcher.waitForFinished();
    qApp->removeEventFilter(this);
    progress_ = nullptr;
    busy_ = false;
    cancel_ = nullptr;
    progress.hide();
    emit finished();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool BusyRunner::eventFilter(QObject* watched, QEvent* event) {
    // As under any modal dialog, input meant for the window is dropped; only the progress
    // dialog's own controls act, and only a cancellable run's dialog has any (Escape would
    // otherwise hide a dialog whose work goes on).
    if (busy_ && is_user_input(event->type())) {
        const bool for_dialog = progress_ && belongs_to(watched, progress_);
        if (!for_dialog || !cancel_) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vexlora
