// The kept mask (same picture, same mask) and the cancellation it passes through, with a
// counting fake in place of the network.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/cancellation.h"
#include "segmentation/kept_mask.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

// Alpha = the red channel, so each picture has its own mask.
class CountingSegmenter : public ForegroundSegmenter {
  public:
    // Atomic, and incremented before anything can throw, so failed and cancelled calls are counted
    // too.
    std::atomic<int> calls{0};
    bool fail = false;

    // The order is count, then check for cancellation, then fail. The test at
    // FailuresAndCancellationsAreNotKept depends on this order to expect 3 calls.
    QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) override {
        ++calls;
        if (cancel) {
            cancel->throw_if_requested();
        }
        if (fail) {
            throw std::runtime_error("no network");
        }
        QImage result = picture.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                QColor c = result.pixelColor(x, y);
                // For example, a pixel whose red is 1 gets alpha 1, which the test at
                // AnotherPictureRunsTheNetworkAgain reads back.
                c.setAlpha(c.red());
                result.setPixelColor(x, y, c);
            }
        }
        return result;
    }
};

// Red is (40x + shift) % 256, so for example x = 5 gives 200 when shift is 0. Pictures with
// different shifts differ in red at every pixel.
QImage picture(int shift) {
    return test::generated(
        6, 5, [shift](int x, int y) { return QColor((40 * x + shift) % 256, 30 * y, 90, 255); });
}

// Each test gets a fresh fake and wrapper. The fake is shared so the test can read `calls` and set
// `fail`.
struct KeptMask : ::testing::Test {
    std::shared_ptr<CountingSegmenter> inner = std::make_shared<CountingSegmenter>();
    KeptMaskSegmenter kept{inner};
};

TEST_F(KeptMask, SamePictureReusesTheMask) {
    const QImage first = kept.cut_out_foreground(picture(0), nullptr);
    const QImage again = kept.cut_out_foreground(picture(0), nullptr);  // an equal copy
    EXPECT_EQ(inner->calls, 1);
    EXPECT_EQ(again, first);
}

TEST_F(KeptMask, AnotherPictureRunsTheNetworkAgain) {
    kept.cut_out_foreground(picture(0), nullptr);
    QImage changed = picture(0);
    changed.setPixelColor(5, 4, QColor(1, 2, 3, 255));  // one pixel is enough
    const QImage result = kept.cut_out_foreground(changed, nullptr);
    EXPECT_EQ(inner->calls, 2);
    EXPECT_EQ(test::pixel(result, 5, 4).alpha(), 1);
    // The same content at 6 by 4 is a different size, so it must not match the kept 6 by 5 mask.
    kept.cut_out_foreground(picture(0).scaled(6, 4), nullptr);  // another size
    EXPECT_EQ(inner->calls, 3);
}

TEST_F(KeptMask, ChangingTheReturnedPictureLeavesTheKeptOneAlone) {
    QImage result = kept.cut_out_foreground(picture(0), nullptr);
    // Under Qt's implicit sharing, fill detaches this image, so the kept copy must keep its own
    // colours.
    result.fill(Qt::black);
    EXPECT_NE(kept.cut_out_foreground(picture(0), nullptr), result);
    EXPECT_EQ(inner->calls, 1);
}

TEST_F(KeptMask, FailuresAndCancellationsAreNotKept) {
    inner->fail = true;
    EXPECT_THROW(kept.cut_out_foreground(picture(0), nullptr), std::runtime_error);
    inner->fail = false;
    Cancellation cancel;
    cancel.request();
    EXPECT_THROW(kept.cut_out_foreground(picture(0), &cancel), Cancelled);
    kept.cut_out_foreground(picture(0), nullptr);
    // Three calls: the failure, the cancellation, and a fresh run, showing that neither failed
    // call was kept.
    EXPECT_EQ(inner->calls, 3);
}

TEST(PictureFingerprintTest, EqualPicturesAgreeAndRowPaddingDoesNotCount) {
    EXPECT_EQ(fingerprint_of(picture(0)), fingerprint_of(picture(0)));
    EXPECT_FALSE(fingerprint_of(picture(0)) == fingerprint_of(picture(1)));
    // A 3-pixel-wide picture whose rows are padded differently in two buffers.
    const QImage base = picture(0).copy(0, 0, 3, 5);
    // Rows of 16 bytes, of which only 12 (3 pixels of 4 bytes each) are copied. The last 4 bytes
    // of each row stay 0xAB.
    std::vector<uchar> padded(static_cast<size_t>(16) * 5, 0xAB);
    for (int y = 0; y < 5; ++y) {
        std::copy_n(base.constScanLine(y), 12, padded.data() + 16 * y);
    }
    // This QImage constructor wraps `padded` without copying it, so the buffer must outlive
    // `view`.
    const QImage view(padded.data(), 3, 5, 16, QImage::Format_RGBA8888);
    EXPECT_EQ(fingerprint_of(view), fingerprint_of(base));
}

// The stopper runs its callback once, either at construction if the cancel was already requested
// or at the request itself. It never runs for a null cancellation.
TEST(CancellationTest, StopperRunsOnceWhetherRequestedBeforeOrDuring) {
    int stops = 0;
    {
        Cancellation during;
        const Cancellation::Stopper stopper(&during, [&stops] { ++stops; });
        EXPECT_EQ(stops, 0);
        during.request();
        during.request();
        // The second request does not run the callback again.
        EXPECT_EQ(stops, 1);
        EXPECT_THROW(during.throw_if_requested(), Cancelled);
    }
    Cancellation before;
    before.request();
    const Cancellation::Stopper stopper(&before, [&stops] { ++stops; });
    EXPECT_EQ(stops, 2);
    const Cancellation::Stopper none(nullptr, [&stops] { ++stops; });  // no cancellation at all
    EXPECT_EQ(stops, 2);
}

}  // namespace
}  // namespace vexlora
