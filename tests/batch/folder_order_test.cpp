// The folder form with several pictures in flight: what it tells and writes is what one picture
// at a time would give, whichever picture's work ends first, and a stop leaves only whole files.
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>

#include "support/fixtures.h"
#include "support/test_helpers.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/stat.h>
#endif

namespace vexlora {
namespace {

using test::BatchRun;
using test::entries;
using test::run_batch;

// Failures at each stage of the work (the output name, reading, a step), between pictures
// that succeed, the first of them the slowest to read: later pictures are done before it, yet
// every line comes in input order.
TEST(FolderOrder, LinesComeInInputOrderWhateverStageFailsAndWhicheverEndsFirst) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("out");
    const QString big = test::write_image(dir, "big.png", test::noisy_picture(2400, 1600, 1));
    const QString broken = test::write_bytes(dir, "broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString taken = test::write_image(dir, "taken.png", test::noisy_picture(24, 16, 2));
    const QString small = test::write_image(dir, "small.png", test::noisy_picture(10, 10, 3));
    const QString good = test::write_image(dir, "good.png", test::noisy_picture(24, 16, 4));
    const QString missing = dir.filePath("missing.png");
    const QString last = test::write_image(dir, "last.png", test::noisy_picture(24, 16, 5));
    const QString out = dir.filePath("out");
    const auto shown = [](const QString& path) {
        return QRegularExpression::escape(QDir::toNativeSeparators(path));
    };
    const QStringList expected = {
        "^big\\.png crop=20x12\\+0\\+0 [0-9.]+$",
        "^big\\.png warmth=0\\.5 [0-9.]+$",
        "^" + shown(broken) + ": Could not open image: ",
        "^" + shown(taken) + ": .*taken\\.png exists; it is replaced only with --overwrite$",
        "^" + shown(small) + ": .+",
        "^good\\.png crop=20x12\\+0\\+0 [0-9.]+$",
        "^good\\.png warmth=0\\.5 [0-9.]+$",
        "^" + shown(missing) + ": Could not open image: ",
        "^last\\.png crop=20x12\\+0\\+0 [0-9.]+$",
        "^last\\.png warmth=0\\.5 [0-9.]+$",
        "^3 succeeded, 4 failed$",
    };
    // The tool's own lines: those naming one of the inputs, and the summary.
    const QRegularExpression own(
        "^((.*[/\\\\])?(big|broken|taken|small|good|missing|last)\\.png[: ]|[0-9]+ succeeded)");
    for (int round = 0; round < 3; ++round) {
        QDir(out).removeRecursively();
        QDir(dir.path()).mkpath("out");
        test::write_bytes(dir, "out/taken.png", "kept");
        const BatchRun run =
            run_batch({"--time", "-o", out, "-s", "crop=20x12+0+0", "-s", "warmth=0.5", big, broken,
                       taken, small, good, missing, last});
        EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
        const QStringList lines = test::lines_matching(run.errors, own);
        ASSERT_EQ(lines.size(), expected.size()) << run.errors.toStdString();
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(QRegularExpression(expected[i]).match(lines[i]).hasMatch())
                << "line " << i << ": " << lines[i].toStdString() << "\n"
                << run.errors.toStdString();
        }
        EXPECT_EQ(entries(out), QStringList({"big.png", "good.png", "last.png", "taken.png"}));
        EXPECT_EQ(test::read_all(out + "/taken.png"), QByteArray("kept"));
    }
}

#ifdef Q_OS_UNIX
// A FIFO named as an input is refused by its decoding without being opened; nothing looks into
// it beforehand either (with no writer, opening it would never return).
TEST(FolderOrder, AFifoNamedAsAnInputIsRefusedWithoutBeingOpened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString good = test::write_image(dir, "good.png", test::noisy_picture(24, 16, 9));
    const BatchRun run = run_batch({"-o", dir.filePath("out"), "-s", "warmth=0.5", fifo, good});
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QDir::toNativeSeparators(fifo) + ": Could not open image: "))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.endsWith("1 succeeded, 1 failed\n")) << run.errors.toStdString();
    EXPECT_EQ(entries(dir.filePath("out")), QStringList({"good.png"}));
}

QString photo_name(int i) {
    return QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
}

// A signal while later pictures are in flight, some of them perhaps already done: the pictures
// written are the first ones in input order, each whole, the summary counts exactly them, no
// temporary file is left and nothing is told about a picture after the one in progress.
TEST(FolderOrder, ASignalDuringOverlappedWorkLeavesOnlyWholePicturesInInputOrder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("photos");
    constexpr int COUNT = 24;
    for (int i = 0; i < COUNT; ++i) {
        test::write_image(dir, "photos/" + photo_name(i),
                          test::noisy_picture(300, 200, static_cast<unsigned>(i)));
    }
    for (const test::StoppingSignal& c : test::STOPPING_SIGNALS) {
        // p03 has been told about: it is done, or in progress and finished (only Ctrl+C lets
        // the picture in progress finish)
        const int fewest_written = c.number == SIGINT ? 4 : 3;
        const std::string what = strsignal(c.number);
        const QString out = dir.filePath("out");
        QDir(out).removeRecursively();
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        process.start(test::batch_program(), {"--time", "-o", out, "-s", "resize=2400x1600", "-s",
                                              "resize=4800x3200", dir.filePath("photos")});
        QString errors =
            test::standard_error_until(process, QStringLiteral("p03.png resize=4800x3200"));
        ASSERT_EQ(process.state(), QProcess::Running) << errors.toStdString();
        ASSERT_GT(process.processId(), 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.number), 0);
        ASSERT_TRUE(process.waitForFinished(120000));
        errors += QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), c.exit_code) << what << ": " << errors.toStdString();
        const QRegularExpressionMatch summary =
            QRegularExpression(
                "\n([0-9]+) succeeded, 0 failed, ([0-9]+) not done \\(interrupted\\)\n$")
                .match(errors);
        ASSERT_TRUE(summary.hasMatch()) << what << ": " << errors.toStdString();
        const int written = summary.captured(1).toInt();
        EXPECT_GE(written, fewest_written) << what;
        EXPECT_EQ(summary.captured(2).toInt(), COUNT - written) << what;
        QStringList expected;
        for (int i = 0; i < written; ++i) {
            expected << photo_name(i);
        }
        EXPECT_EQ(entries(out), expected) << what;  // hidden temporary files included
        for (const QString& name : entries(out)) {
            QImageReader reader(out + "/" + name);
            EXPECT_EQ(reader.read().size(), QSize(4800, 3200))
                << what << ": " << name.toStdString();
        }
        // The first picture not done may have been in progress; none after it was told about.
        for (int i = written + 1; i < COUNT; ++i) {
            EXPECT_FALSE(errors.contains(photo_name(i)))
                << what << ": " << photo_name(i).toStdString() << "\n"
                << errors.toStdString();
        }
    }
}
#endif

}  // namespace
}  // namespace vexlora
