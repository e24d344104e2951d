#include "app/busy_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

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
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);

    QProgressDialog progress(operation, QString(), 0, 0, window_);
    progress.setWindowTitle(operation);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.reset();  // stays hidden until the timer below shows it
    QTimer show_later;
    show_later.setSingleShot(true);
    connect(&show_later, &QTimer::timeout, &progress, [&progress, &operation] {
        progress.setLabelText(operation);
        progress.show();
    });

    busy_ = true;
    qApp->installEventFilter(this);
    watcher.setFuture(QtConcurrent::run([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    show_later.start(DIALOG_DELAY_MS);
    if (!watcher.isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    watcher.waitForFinished();
    qApp->removeEventFilter(this);
    busy_ = false;
    progress.hide();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool BusyRunner::eventFilter(QObject* watched, QEvent* event) {
    if (busy_ && is_user_input(event->type())) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vexlora
