#include "segmentation/network_cache.h"

#include <chrono>

#include "core/cancellation.h"
#include "segmentation/runtime_session.h"

namespace vexlora {
namespace {

// How often a cut-out waiting for another one (or the preload) looks at its cancellation.
constexpr std::chrono::milliseconds LOCK_POLL{50};
// The runtime's first two passes touch fresh activation buffers page by page; after two, a pass
// runs at the steady speed.
constexpr int WARM_UP_PASSES = 2;

}  // namespace

NetworkCache::NetworkCache() = default;
NetworkCache::~NetworkCache() = default;

NetworkCache& NetworkCache::instance() {
    // Never destroyed: a preload may still run on its thread while the process exits.
    static NetworkCache* cache = new NetworkCache;
    return *cache;
}

void NetworkCache::lock(Cancellation* cancel) {
    while (!mutex_.try_lock_for(LOCK_POLL)) {
        if (cancel) {
            cancel->throw_if_requested();
        }
    }
}

RuntimeSession& NetworkCache::session_for(const QString& path) {
    if (session_ && session_->path() == path) {
        return *session_;
    }
    session_.reset();  // a failed load leaves none, so the next call tries again
    session_ = std::make_unique<RuntimeSession>(path);
    return *session_;
}

std::vector<float> NetworkCache::forward(const QString& path, std::vector<float>& input, int side,
                                         Cancellation* cancel) {
    {
        const std::lock_guard<std::mutex> warming(warm_up_mutex_);
        if (warm_up_cancel_) {
            warm_up_cancel_->request();
        }
    }
    return run_locked(path, input, side, cancel);
}

std::vector<float> NetworkCache::run_locked(const QString& path, std::vector<float>& input,
                                            int side, Cancellation* cancel) {
    lock(cancel);
    const std::lock_guard<std::timed_mutex> guard(mutex_, std::adopt_lock);
    if (cancel) {
        cancel->throw_if_requested();
    }
    return session_for(path).run(input, side, cancel);
}

void NetworkCache::load(const QString& path) {
    lock(nullptr);
    const std::lock_guard<std::timed_mutex> guard(mutex_, std::adopt_lock);
    session_for(path);
}

void NetworkCache::warm_up(const QString& path, int side, Cancellation& cancel) {
    struct Registration {
        NetworkCache& cache;
        Registration(NetworkCache& c, Cancellation& cancel) : cache(c) {
            const std::lock_guard<std::mutex> warming(cache.warm_up_mutex_);
            cache.warm_up_cancel_ = &cancel;
        }
        ~Registration() {
            const std::lock_guard<std::mutex> warming(cache.warm_up_mutex_);
            cache.warm_up_cancel_ = nullptr;
        }
    } const registration(*this, cancel);
    std::vector<float> blank(3 * static_cast<size_t>(side) * static_cast<size_t>(side), 0.0f);
    for (int pass = 0; pass < WARM_UP_PASSES; ++pass) {
        run_locked(path, blank, side, &cancel);
    }
}

bool NetworkCache::is_warming_up() {
    const std::lock_guard<std::mutex> warming(warm_up_mutex_);
    return warm_up_cancel_ != nullptr;
}

bool NetworkCache::is_loaded(const QString& path) {
    lock(nullptr);
    const std::lock_guard<std::timed_mutex> guard(mutex_, std::adopt_lock);
    return session_ && session_->path() == path;
}

}  // namespace vexlora
