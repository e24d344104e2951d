// The network preload's thread, with fakes in place of the network: it runs once started, off
// the GUI thread, the load at the normal priority and the warm-up at a low one; a failure stays
// silent; closing stops a running warm-up and waits for it.
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <atomic>
#include <stdexcept>

#include "app/background_preload.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace vexlora {
namespace {

TEST(BackgroundPreloadTest, LoadsOffTheGuiThreadThenWarmsUpAtLowPriority) {
    std::atomic<bool> ran{false};
    std::atomic<bool> off_gui{false};
    std::atomic<int> load_nice{-100};
    std::atomic<int> warm_nice{-100};
    QThread* const gui = QThread::currentThread();
    const auto nice_now = [] {
#ifdef __linux__
        return getpriority(PRIO_PROCESS, 0);
#else
        return 0;
#endif
    };
    const int gui_nice = nice_now();
    {
        BackgroundPreload preload(
            [&] {
                off_gui = QThread::currentThread() != gui;
                load_nice = nice_now();
            },
            [&](Cancellation&) {
                warm_nice = nice_now();
                ran = true;
            });
        QTest::qWait(20);
        EXPECT_FALSE(ran);  // nothing before start
        preload.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    }
    EXPECT_TRUE(off_gui);
    EXPECT_EQ(load_nice, gui_nice);
#ifdef __linux__
    EXPECT_GT(warm_nice, gui_nice);
#endif
}

TEST(BackgroundPreloadTest, AFailureIsSilentAndClosingStopsAWarmUp) {
    {
        BackgroundPreload failing(
            [] { throw std::runtime_error("no model"); },
            [](Cancellation&) { ADD_FAILURE() << "warm-up without a network"; });
        failing.start();
    }  // no exception escapes, no crash
    std::atomic<bool> stopped{false};
    {
        BackgroundPreload endless([] {},
                                  [&](Cancellation& cancel) {
                                      while (!cancel.requested()) {
                                          QThread::msleep(5);
                                      }
                                      stopped = true;
                                  });
        endless.start();
        QTest::qWait(30);
        EXPECT_TRUE(endless.is_running());
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace vexlora
