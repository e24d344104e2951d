// The folder form's scheduling: pictures finished strictly in input order whatever order their
// work ends in, never more in flight than the bound allows, and a stop that settles nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "batch/folder_pipeline.h"
#include "support/picture_encoders.h"

namespace vexlora::batch {
namespace {

// What the workers did, seen from outside the scheduler.
struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> prepared;  // in the order the work ended
    std::vector<int> settled;
    int in_flight = 0;  // prepare begun, settle not yet ended
    int most_in_flight = 0;

    void begin() {
        const std::lock_guard<std::mutex> lock(mutex);
        most_in_flight = std::max(most_in_flight, ++in_flight);
    }
    void prepared_one(int index) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            prepared.push_back(index);
        }
        changed.notify_all();
    }
    bool was_prepared(int index) {
        return std::find(prepared.begin(), prepared.end(), index) != prepared.end();
    }
    void settled_one(int index) {
        const std::lock_guard<std::mutex> lock(mutex);
        settled.push_back(index);
        --in_flight;
    }
};

std::vector<int> zero_to(int count) {
    std::vector<int> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        indices[static_cast<size_t>(i)] = i;
    }
    return indices;
}

TEST(FolderPipeline, SettlesInInputOrderWhenLaterPicturesAreReadyFirst) {
    constexpr int COUNT = 9;
    InFlightBudget budget(InFlightLimits{3, qint64{1} << 30});
    Record record;
    OrderedStages stages;
    // The first of each three waits until the other two are done: they end before it.
    stages.prepare = [&](int index, InFlightTicket&) {
        record.begin();
        if (index % 3 == 0) {
            std::unique_lock<std::mutex> lock(record.mutex);
            record.changed.wait(lock, [&] {
                return record.was_prepared(index + 1) && record.was_prepared(index + 2);
            });
        }
        record.prepared_one(index);
    };
    stages.settle = [&](int index) {
        record.settled_one(index);
        return true;
    };
    run_in_order(COUNT, budget, stages);
    EXPECT_EQ(record.settled, zero_to(COUNT));
    ASSERT_EQ(record.prepared.size(), size_t{COUNT});
    EXPECT_NE(record.prepared, zero_to(COUNT)) << "the work never ended out of order";
    EXPECT_LE(record.most_in_flight, 3);
}

TEST(FolderPipeline, NeverMorePicturesOrBytesInFlightThanTheBound) {
    struct Case {
        const char* what;
        InFlightLimits limits;
        qint64 estimate;    // each picture's bytes before it is read
        qint64 read_bytes;  // and once it is (0: as estimated)
        int most_pictures;  // the bound on pictures in flight together
    };
    const Case cases[] = {
        {"by count", {3, qint64{1} << 30}, 10, 0, 3},
        {"one picture at a time", {1, qint64{1} << 30}, 10, 0, 1},
        {"by bytes: two never fit together", {8, 100}, 60, 0, 1},
        {"by bytes: one too large still runs alone", {8, 100}, 500, 0, 1},
        {"by bytes: one at 40 leaves room for another", {8, 100}, 40, 0, 2},
        {"unknown size: the count alone holds", {4, 100}, 0, 0, 4},
    };
    for (const Case& c : cases) {
        constexpr int COUNT = 24;
        InFlightBudget budget(c.limits);
        Record record;
        OrderedStages stages;
        stages.estimate_bytes = [&](int) { return c.estimate; };
        stages.prepare = [&](int index, InFlightTicket& ticket) {
            record.begin();
            if (c.read_bytes > 0) {
                ticket.resize(c.read_bytes);
            }
            record.prepared_one(index);
        };
        stages.settle = [&](int index) {
            record.settled_one(index);
            return true;
        };
        run_in_order(COUNT, budget, stages);
        EXPECT_EQ(record.settled, zero_to(COUNT)) << c.what;
        EXPECT_LE(record.most_in_flight, c.most_pictures) << c.what;
        EXPECT_LE(budget.peak_pictures(), c.most_pictures) << c.what;
        EXPECT_GE(budget.peak_pictures(), 1) << c.what;
        if (c.most_pictures > 1) {
            EXPECT_LE(budget.peak_bytes(), c.limits.bytes) << c.what;
        }
    }
}

// Files of a few hundred bytes that declare large pictures: HEIF and JPEG XL, which Qt has no
// reader for, count their declared size as PNG and JPEG do.
TEST(FolderPipeline, LargeHeifAndJpegXlPicturesAreNotAllLetInAtOnce) {
    QImage small(64, 48, QImage::Format_RGB32);  // no alpha image: the first ispe is the picture's
    small.fill(QColor(200, 80, 20));
    struct Case {
        const char* what;
        QByteArray bytes;
        int most_together;  // within the default 1 GiB of pixels
    };
    const Case cases[] = {
        {"JPEG XL of 11600 × 11600", test::jxl_header_claiming(11600, 11600), 1},
        {"HEIC of 8192 × 8192",
         test::with_heif_claim(test::encode_heif(small, {test::HeifCodec::Hevc, false}), 8192,
                               8192),
         4},
        {"AVIF of 12000 × 9000", test::with_heif_claim(test::encode_heif(small), 12000, 9000), 2},
        {"a file whose size cannot be known", QByteArray("not a picture"), 1},
    };
    constexpr int COUNT = 8;
    const InFlightLimits limits{16, qint64{1} << 30};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        std::vector<QString> inputs;
        for (int i = 0; i < COUNT; ++i) {
            inputs.push_back(dir.filePath(QStringLiteral("%1.picture").arg(i)));
            QFile file(inputs.back());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // The decision: how many such pictures the bytes bound lets in together.
        const qint64 each = admission_bytes(inputs.front());
        EXPECT_EQ(limits.bytes / each, c.most_together) << c.what;

        InFlightBudget budget(limits);
        Record record;
        OrderedStages stages;
        stages.estimate_bytes = [&](int index) {
            return admission_bytes(inputs[static_cast<size_t>(index)]);
        };
        stages.prepare = [&](int index, InFlightTicket&) {
            record.begin();
            record.prepared_one(index);
        };
        stages.settle = [&](int index) {
            record.settled_one(index);
            return true;
        };
        run_in_order(COUNT, budget, stages);
        EXPECT_EQ(record.settled, zero_to(COUNT)) << c.what;
        EXPECT_LE(budget.peak_pictures(), c.most_together) << c.what;
    }
}

TEST(FolderPipeline, APictureGrownByItsStepsHoldsBackTheNext) {
    // Size unknown before reading, 150 bytes once read: over the budget of 100, so the next
    // picture (asked about only once the one before it has grown) waits until that one is done.
    InFlightBudget budget(InFlightLimits{8, 100});
    Record record;
    int grown = 0;
    OrderedStages stages;
    stages.estimate_bytes = [&](int index) {
        std::unique_lock<std::mutex> lock(record.mutex);
        record.changed.wait(lock, [&] { return grown >= index; });
        return qint64{0};
    };
    stages.prepare = [&](int index, InFlightTicket& ticket) {
        record.begin();
        ticket.resize(150);
        {
            const std::lock_guard<std::mutex> lock(record.mutex);
            ++grown;
        }
        record.prepared_one(index);
    };
    stages.settle = [&](int index) {
        record.settled_one(index);
        return true;
    };
    run_in_order(6, budget, stages);
    EXPECT_EQ(record.settled, zero_to(6));
    EXPECT_EQ(record.most_in_flight, 1);
    EXPECT_EQ(budget.peak_pictures(), 1);
}

TEST(FolderPipeline, AStopSettlesNothingAfterItAndStartsNoMore) {
    constexpr int COUNT = 40;
    constexpr int LIMIT = 3;
    InFlightBudget budget(InFlightLimits{LIMIT, qint64{1} << 30});
    Record record;
    OrderedStages stages;
    stages.prepare = [&](int index, InFlightTicket&) {
        record.begin();
        record.prepared_one(index);
    };
    stages.settle = [&](int index) {
        record.settled_one(index);
        return index != 4;
    };
    run_in_order(COUNT, budget, stages);
    EXPECT_EQ(record.settled, zero_to(5));
    // Besides the five settled, only pictures already let in can have been worked on.
    EXPECT_LE(record.prepared.size(), size_t{5 + LIMIT});
}

TEST(FolderPipeline, NoPicturesIsNoWork) {
    InFlightBudget budget(default_in_flight_limits(false));
    bool called = false;
    OrderedStages stages;
    stages.prepare = [&](int, InFlightTicket&) { called = true; };
    stages.settle = [&](int) { return called = true; };
    run_in_order(0, budget, stages);
    EXPECT_FALSE(called);
}

// Cut-outs, one at a time, leave no core idle for more pictures to take.
TEST(FolderPipeline, FewerPicturesInFlightWhereTheStepsCutOut) {
    if (qEnvironmentVariableIsSet("VEXLORA_BATCH_IN_FLIGHT")) {
        GTEST_SKIP() << "the environment sets the number";
    }
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    EXPECT_EQ(default_in_flight_limits(true).pictures, cores);
    EXPECT_EQ(default_in_flight_limits(false).pictures, 2 * cores);
}

}  // namespace
}  // namespace vexlora::batch
