/*
 * Keeps one stop-flag pointer per thread; each scope saves the pointer it replaces and restores it
 * when destroyed, so scopes nest.
 */
#include "core/stop_flag.h"

namespace vexlora {
namespace {

thread_local const std::atomic<bool>* this_threads_flag = nullptr;

}  // namespace

StopFlagScope::StopFlagScope(const std::atomic<bool>* requested) : previous_(this_threads_flag) {
    this_threads_flag = requested;
}

StopFlagScope::~StopFlagScope() {
    this_threads_flag = previous_;
}

const std::atomic<bool>* current_stop_flag() {
    return this_threads_flag;
}

}  // namespace vexlora
