/*
 * Records one stop request under a mutex and runs the stopper installed by a live Stopper, whether
 * the request comes before or after that stopper is installed. The stopper always runs while the
 * mutex is held, so it must not call back into the same Cancellation.
 */
#include "core/cancellation.h"

namespace vexlora {

void Cancellation::request() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (requested_) {
        return;
    }
    requested_ = true;
    if (stop_) {
        stop_();
    }
}

bool Cancellation::requested() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
}

void Cancellation::throw_if_requested() const {
    if (requested()) {
        throw Cancelled();
    }
}

Cancellation::Stopper::Stopper(Cancellation* cancellation, std::function<void()> stop)
    : cancellation_(cancellation) {
    if (!cancellation_) {
        return;
    }
    const std::lock_guard<std::mutex> lock(cancellation_->mutex_);
    cancellation_->stop_ = std::move(stop);
    if (cancellation_->requested_) {
        cancellation_->stop_();
    }
}

Cancellation::Stopper::~Stopper() {
    if (cancellation_) {
        const std::lock_guard<std::mutex> lock(cancellation_->mutex_);
        cancellation_->stop_ = nullptr;
    }
}

}  // namespace vexlora
