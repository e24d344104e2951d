// The network preload's thread, with a fake load in place of the network: it runs once started,
// off the GUI thread; a failure stays silent; closing stops a running warm-up and waits for it.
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

TEST(BackgroundPreloadTest, LoadsOffTheGuiThreadAtLowPriorityOnceStarted) {
    std::atomic<bool> ran{false};
    std::atomic<bool> off_gui{false};
    std::atomic<int> nice_value{0};
    QThread* const gui = QThread::currentThread();
    {
        BackgroundPreload preload([&](Cancellation&) {
            off_gui = QThread::currentThread() != gui;
#ifdef __linux__
            nice_value = getpriority(PRIO_PROCESS, 0);
#endif
            ran = true;
        });
        QTest::qWait(20);
        EXPECT_FALSE(ran);  // nothing before start
        preload.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    }
    EXPECT_TRUE(off_gui);
#ifdef __linux__
    EXPECT_GT(nice_value, 0);
#endif
}

TEST(BackgroundPreloadTest, AFailureIsSilentAndClosingStopsAWarmUp) {
    {
        BackgroundPreload failing([](Cancellation&) { throw std::runtime_error("no model"); });
        failing.start();
    }  // no exception escapes, no crash
    std::atomic<bool> stopped{false};
    {
        BackgroundPreload endless([&](Cancellation& cancel) {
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
