// vexlora-batch's single-file form: the format OUTPUT's name gives, "-" for the standard streams,
// names that are not UTF-8, an output folder that cannot be written, and Ctrl+C.
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <filesystem>
#include <string>

#include "imaging/codecs/decode.h"
#include "support/file_signatures.h"
#include "support/fixtures.h"
#include "support/picture_encoders.h"
#include "tools/export.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlora {
namespace {

using test::BatchRun;
using test::entries;
using test::read_all;
using test::run_batch;
using test::run_batch_reading;

// Each test gets a fresh temporary folder holding a 30×20 PNG, so outputs written by one test
// never meet another's.
class SingleFileForm : public ::testing::Test {
  protected:
    void SetUp() override {
        in = test::write_image(dir, "in.png", test::generated(30, 20, [](int x, int y) {
                                   // At x = 29 red reaches 232 and alpha 214; at y = 19 green
                                   // reaches 228. Every channel stays in range, and no pixel is
                                   // fully opaque, so the picture counts as transparent.
                                   return QColor(x * 8, y * 12, 90, 40 + x * 6);
                               }));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    QString in;
};

// Expected bytes come from `export_bytes` on the decoded input. The tool must therefore write
// exactly what the editor's export writes, and `file_kind` checks the signature on its own.
TEST_F(SingleFileForm, WithoutFormatOutputsNameGivesTheFormat) {
    const QImage picture = decode_image_file(in);
    const QByteArray png = export_bytes(picture, ExportFormat::Png);
    const QByteArray jpeg = export_bytes(picture, ExportFormat::Jpeg);
    const QByteArray bmp = export_bytes(picture, ExportFormat::Bmp);
    const QByteArray webp = export_bytes(picture, ExportFormat::Webp);
    struct Case {
        QStringList options;
        QString output;
        QByteArray bytes;
        std::string kind;
    };
    // The extension is matched without regard to case ("b.JPEG"). A name without an extension
    // gives PNG. --format accepts "jpg" and upper case, and it overrides the extension.
    const Case cases[] = {
        {{}, "b.png", png, "png"},
        {{}, "b.jpg", jpeg, "jpeg"},
        {{}, "b.JPEG", jpeg, "jpeg"},
        {{}, "b.bmp", bmp, "bmp"},
        {{}, "b.webp", webp, "webp"},
        {{"--format", "webp"}, "b.out", webp, "webp"},
        {{"--icon-size", "32"}, "b.ico", icon_bytes(picture, 32), "ico"},
        {{}, "b", png, "png"},
        {{"--format", "jpg"}, "b.out", jpeg, "jpeg"},
        {{"--format", "JPG"}, "b.out", jpeg, "jpeg"},
        {{"--format", "bmp"}, "b.jpg", bmp, "bmp"},  // the format asked for wins over the name
    };
    for (const Case& c : cases) {
        const QString out = path(c.output);
        const BatchRun run = run_batch(c.options + QStringList{in, out});
        // Stops the loop at the first failing case rather than reading an output that was never
        // written.
        ASSERT_EQ(run.exit_code, 0) << c.output.toStdString() << run.errors.toStdString();
        EXPECT_EQ(read_all(out), c.bytes) << c.output.toStdString();
        EXPECT_EQ(test::file_kind(read_all(out)), c.kind) << c.output.toStdString();
    }
}

// A denoise step is added so the refusal is not about a command without steps. Each case must exit
// with 2 and create no output; some messages are checked only by their start.
TEST_F(SingleFileForm, AFormatOrExtensionItDoesNotWriteIsAUsageErrorListingTheFormats) {
    const QString formats = "bmp, ico, jpeg (or jpg), png, webp";
    struct Case {
        QStringList options;
        QString output;
        QString message;
    };
    const Case cases[] = {
        {{},
         "b.gif",
         "'.gif' names no format this tool writes; use one of the extensions " + formats +
             ", or give --format F"},
        {{}, "b.tar.gz", "'.gz' names no format"},
        {{}, "b.ico", "--format ico needs --icon-size"},
        {{"--format", "gif"}, "b.png", "unknown format 'gif'; the formats are: " + formats},
        {{"--format", "jpg2"}, "b.jpg", "unknown format 'jpg2'"},
    };
    for (const Case& c : cases) {
        const BatchRun run = run_batch(c.options + QStringList{in, path(c.output), "denoise"});
        EXPECT_EQ(run.exit_code, 2) << c.output.toStdString();
        EXPECT_TRUE(run.errors.contains(c.message))
            << c.message.toStdString() << " in " << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(c.output)));
    }
}

// Input with alpha is written as lossless WebP (first chunk "VP8L"), and decoding it gives back
// the input's pixels exactly. Opaque input is written lossy (chunk "VP8 " with its trailing
// space), so only approximate values are checked there.
TEST_F(SingleFileForm, WebpKeepsEveryPixelOfATransparentPictureAndIsLossyForAnOpaqueOne) {
    const QString opaque_in =
        test::write_image(dir, "opaque.png", test::generated(64, 48, [](int x, int y) {
                              // No alpha argument, so every pixel is opaque; blue stays within 120
                              // to 159.
                              return QColor(x * 3, y * 5, 120 + (x ^ y) % 40);
                          }));
    const QString out = path("t.webp");
    ASSERT_EQ(run_batch({in, out}).exit_code, 0);
    EXPECT_EQ(test::webp_first_chunk(read_all(out)), QByteArray("VP8L"));
    EXPECT_EQ(decode_image_file(out), decode_image_file(in));

    const QString lossy = path("o.webp");
    ASSERT_EQ(run_batch({opaque_in, lossy}).exit_code, 0);
    EXPECT_EQ(test::webp_first_chunk(read_all(lossy)), QByteArray("VP8 "));
    const QImage back = decode_image_file(lossy);
    ASSERT_EQ(back.size(), QSize(64, 48));
    EXPECT_EQ(test::pixel(back, 10, 10).alpha(), 255);
    // At (10, 10) the source red is 10 × 3 = 30; lossy coding may move it by up to 12.
    EXPECT_NEAR(test::pixel(back, 10, 10).red(), 30, 12);
}

// For JPEG and WebP alike, quality 5, 50 and 95 must give strictly larger files in that order.
// `previous` starts at 0, so the first only needs to be non-empty. Afterwards, leaving --quality
// out must give the same JPEG bytes as --quality 75.
TEST_F(SingleFileForm, QualityChangesTheSizeOfJpegAndLossyWebpAndStaysSeventyFiveForJpeg) {
    const QString opaque_in = test::write_image(
        dir, "opaque.png",
        test::generated(120, 80, [](int x, int y) { return QColor(x * 2, y * 3, (x * y) % 256); }));
    for (const QString extension : {"jpg", "webp"}) {
        SCOPED_TRACE(extension.toStdString());
        qsizetype previous = 0;
        for (const char* quality : {"5", "50", "95"}) {
            // Names such as "q5.jpg" and "q50.webp" keep every run's output apart.
            const QString out = path(QStringLiteral("q%1.").arg(quality) + extension);
            const BatchRun run = run_batch({"--quality", quality, opaque_in, out});
            ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
            EXPECT_GT(read_all(out).size(), previous) << quality;
            previous = read_all(out).size();
        }
    }
    const QString plain = path("plain.jpg");
    const QString at_75 = path("at75.jpg");
    ASSERT_EQ(run_batch({opaque_in, plain}).exit_code, 0);
    ASSERT_EQ(run_batch({"--quality", "75", opaque_in, at_75}).exit_code, 0);
    EXPECT_EQ(read_all(plain), read_all(at_75));
}

// Anything but a whole number from 1 to 100 gets the range message; "9.5" and "high" are treated
// like 0 and 101. A quality given for PNG, BMP or ICO gets the format message, also when --format
// png overrides a .jpg name.
TEST_F(SingleFileForm, QualityOutOfRangeOrForAFormatWithoutOneIsRefused) {
    struct Case {
        QStringList options;
        QString output;
        QString message;
    };
    const QString range = "--quality takes a whole number from 1 to 100";
    const QString format = "--quality is only for --format jpeg or webp";
    const Case cases[] = {
        {{"--quality", "0"}, "b.jpg", range},
        {{"--quality", "101"}, "b.webp", range},
        {{"--quality", "-5"}, "b.jpg", range},
        {{"--quality", "9.5"}, "b.jpg", range},
        {{"--quality", "high"}, "b.jpg", range},
        {{"--quality", "80"}, "b.png", format},
        {{"--quality", "80"}, "b.bmp", format},
        {{"--quality", "80", "--format", "png"}, "b.jpg", format},
        {{"--quality", "80", "--icon-size", "32"}, "b.ico", format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString() + " " + c.output.toStdString());
        const BatchRun run = run_batch(c.options + QStringList{in, path(c.output)});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(c.output)));
    }
}

TEST_F(SingleFileForm, DashIsStandardInputAndStandardOutput) {
    // The reference is made by an ordinary file run. `EXPECT` rather than `ASSERT` is used because
    // gtest's `ASSERT` only compiles in functions returning void, and this lambda returns a
    // `QImage`.
    const QImage denoised = [&] {
        EXPECT_EQ(run_batch({in, path("ref.png"), "denoise"}).exit_code, 0);
        return decode_image_file(path("ref.png"));
    }();
    const QByteArray input = read_all(in);

    // "-" as input reads the PNG bytes from standard input; the format comes from the output's
    // name.
    const BatchRun from_input = run_batch_reading({"-", path("a.jpg"), "denoise"}, input);
    ASSERT_EQ(from_input.exit_code, 0) << from_input.errors.toStdString();
    EXPECT_EQ(read_all(path("a.jpg")), export_bytes(denoised, ExportFormat::Jpeg));

    // "-" as output sends PNG to standard output, since there is no name to give a format. No file
    // called "-" may appear in the working directory.
    const BatchRun to_output = run_batch({in, "-", "denoise"});
    ASSERT_EQ(to_output.exit_code, 0) << to_output.errors.toStdString();
    EXPECT_EQ(to_output.output, export_bytes(denoised, ExportFormat::Png));
    EXPECT_FALSE(QFileInfo::exists("-"));

    // With both ends "-", --format is the only source of the format.
    const BatchRun both = run_batch_reading({"--format", "bmp", "-", "-", "denoise"}, input);
    ASSERT_EQ(both.exit_code, 0) << both.errors.toStdString();
    EXPECT_EQ(both.output, export_bytes(denoised, ExportFormat::Bmp));

    // Bytes that are not a picture fail the read with exit 1, not the usage code 2, and leave no
    // output file.
    const BatchRun junk = run_batch_reading({"-", path("junk.png")}, "not a picture");
    EXPECT_EQ(junk.exit_code, 1);
    EXPECT_TRUE(junk.errors.contains("Could not open image:\n")) << junk.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("junk.png")));

    // The folder form, with -o for the folder and -s before the steps, refuses "-" as an input.
    const BatchRun folder = run_batch({"-o", path("out"), "-s", "denoise", "-"});
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_TRUE(folder.errors.contains("for the single-file form only"))
        << folder.errors.toStdString();
}

#ifdef Q_OS_LINUX
// A folder even root cannot create a file in; elsewhere a folder without write permission.
QString unwritable_folder(const QTemporaryDir& dir) {
    // Permission bits do not stop root, so a 0500 folder would still be writable; creating a file
    // in /proc fails even for root.
    if (::geteuid() == 0) {
        return QStringLiteral("/proc");
    }
    // Mode 0500 leaves the owner read and search but not write.
    const QString folder = dir.filePath("locked");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    return folder;
}

// Both the single-file and the folder form exit with 2 and name the folder with native separators.
// The folder run prints no "succeeded" summary, so it stopped before any picture.
TEST_F(SingleFileForm, AnOutputFolderThatCannotBeWrittenIsRefusedBeforeAnyWork) {
    const QString folder = unwritable_folder(dir);
    const QString shown = QDir::toNativeSeparators(folder);
    const BatchRun single = run_batch({in, folder + "/out.png", "denoise"});
    EXPECT_EQ(single.exit_code, 2);
    EXPECT_TRUE(single.errors.contains("cannot write in the folder " + shown))
        << single.errors.toStdString();
    const BatchRun many = run_batch({"-o", folder, "-s", "denoise", in});
    EXPECT_EQ(many.exit_code, 2);
    EXPECT_TRUE(many.errors.contains("cannot write in the folder " + shown))
        << many.errors.toStdString();
    EXPECT_FALSE(many.errors.contains("succeeded")) << many.errors.toStdString();
}

// Each command loads what it needs alone, as the loader reports: --help nothing of the engine,
// a PNG's conversion the engine but not the libraries for HEIF, AVIF and JPEG XL photos (nor the
// codecs behind them), which open with the first such photo.
TEST_F(SingleFileForm, LoadsOnlyTheLibrariesTheCommandNeeds) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With LD_DEBUG=files the glibc dynamic loader logs every shared object it opens to standard
    // error, where `errors` collects it.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const BatchRun help = run_batch({QStringLiteral("--help")}, environment);
    ASSERT_EQ(help.exit_code, 0);
    // Seeing libc in the log proves the loader log is there; without it, the absence checks below
    // would pass whatever was loaded.
    ASSERT_TRUE(help.errors.contains(QStringLiteral("libc.so"))) << help.errors.toStdString();
    EXPECT_FALSE(help.errors.contains(QStringLiteral("libQt6"))) << help.errors.toStdString();
    EXPECT_FALSE(help.errors.contains(QStringLiteral("libvexlora-batch-engine")));

    // Replaces the fixture's in.png with a small flat picture so the conversion runs quickly.
    const QString input = path(QStringLiteral("in.png"));
    ASSERT_TRUE(
        test::generated(8, 6, [](int, int) { return QColor(10, 20, 30); }).save(input, "PNG"));
    const BatchRun conversion = run_batch(
        {input, path(QStringLiteral("out.png")), QStringLiteral("brightness=1.1")}, environment);
    ASSERT_EQ(conversion.exit_code, 0) << conversion.errors.toStdString();
    EXPECT_TRUE(conversion.errors.contains(QStringLiteral("libvexlora-batch-engine.so")));
    // None of these may appear for a PNG-to-PNG conversion.
    for (const char* library :
         {"libheif", "libjxl", "libde265", "libx265", "libaom", "libdav1d", "libhwy"}) {
        EXPECT_FALSE(conversion.errors.contains(QLatin1String(library))) << library;
    }
}

// The message names the input, which could otherwise be taken for OUTPUT.
// Photos read through their own libraries come out with their colours and alpha; a truncated
// one is refused in the tool's words alone.
TEST_F(SingleFileForm, HeicAvifAndJpegXlInputsAreRead) {
    // Left half opaque blue, right half fully transparent, so both colour and alpha can be checked
    // after decoding.
    const QImage picture = test::generated(
        32, 24, [](int x, int) { return x < 16 ? QColor(30, 160, 220) : QColor(0, 0, 0, 0); });
    const std::vector<std::pair<QString, QByteArray>> inputs = {
        {"in.heic", test::encode_heif(picture, {test::HeifCodec::Hevc, false})},
        {"in.avif", test::encode_heif(picture, {test::HeifCodec::Av1, true})},
        {"in.jxl", test::encode_jxl(picture)},
    };
    for (const auto& [name, bytes] : inputs) {
        const QString input = path(name);
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QString out = path(name + ".png");
        const BatchRun run = run_batch({input, out});
        ASSERT_EQ(run.exit_code, 0) << name.toStdString() << run.errors.toStdString();
        const QImage written = decode_image_file(out);
        const QImage decoded = decode_image_file(input);
        ASSERT_EQ(written.size(), decoded.size());
        // Compares raw pixel buffers: the PNG written must hold the same bytes that decoding the
        // input yields directly.
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char*>(written.constBits()), written.sizeInBytes()),
            QByteArray(reinterpret_cast<const char*>(decoded.constBits()), decoded.sizeInBytes()))
            << name.toStdString();
        const QColor left = written.pixelColor(8, 12);
        // A margin of 6 on blue allows for the codecs' loss; alpha must stay exact on both halves.
        EXPECT_NEAR(left.blue(), 220, 6) << name.toStdString();
        EXPECT_EQ(left.alpha(), 255) << name.toStdString();
        EXPECT_EQ(written.pixelColor(24, 12).alpha(), 0) << name.toStdString();

        QFile cut(input);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Overwrites the input with its first half to make a truncated file.
        cut.write(bytes.left(bytes.size() / 2));
        cut.close();
        const BatchRun refused = run_batch({input, path("refused.png")});
        EXPECT_EQ(refused.exit_code, 1) << name.toStdString();
        EXPECT_TRUE(refused.errors.contains("truncated")) << refused.errors.toStdString();
        // The error output holds exactly two line breaks, so nothing beyond the tool's own message
        // lines was printed.
        EXPECT_EQ(refused.errors.count(u'\n'), 2) << refused.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("refused.png")));
    }
}

// A missing file and a symbolic link to a path that does not exist must give the same message and
// exit code.
TEST_F(SingleFileForm, AnInputThatCannotBeOpenedIsNamed) {
    const QString missing = path("missing.png");
    const QString dangling = path("dangling.png");
    ASSERT_TRUE(QFile::link(path("unmounted/photo.png"), dangling));
    for (const QString& input : {missing, dangling}) {
        const BatchRun run = run_batch({input, path("out.png"), "denoise"});
        EXPECT_EQ(run.exit_code, 1) << input.toStdString();
        EXPECT_TRUE(run.errors.contains(QDir::toNativeSeparators(input) +
                                        ": Could not open image:\nNo such file or directory"))
            << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("out.png")));
    }
}

// Runs the tool through the shell, which can pass names Qt's process arguments cannot hold.
BatchRun run_batch_in_shell(const QString& folder, const QString& script) {
    // The script receives `batch_program()` as $0, so scripts start it with "$0". Relative names
    // resolve inside `folder`, and only standard error is kept.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start("/bin/sh", {"-c", script, test::batch_program()});
    EXPECT_TRUE(process.waitForFinished(60000));
    return BatchRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST_F(SingleFileForm, NamesThatAreNotUtf8AreReportedNeverSkipped) {
    // Folder run: the file whose name is not UTF-8 is listed as a failure, with its byte shown as
    // \xE9; ok.png is still converted, so the summary is 1 succeeded, 1 failed, and the exit code
    // is 1.
    QDir(dir.path()).mkpath("photos");
    ASSERT_TRUE(QFile::copy(in, path("photos/ok.png")));
    const std::string latin1 = "caf\xe9.png";  // "café.png" in Latin-1
    // `std::filesystem` takes the raw bytes, which a `QString` name cannot carry; the Latin-1 name
    // is appended to the encoded folder path.
    std::filesystem::copy_file(QFile::encodeName(in).toStdString(),
                               QFile::encodeName(path("photos/")).toStdString() + latin1);

    const BatchRun folder = run_batch({"-o", path("out"), "-s", "denoise", path("photos")});
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_TRUE(folder.errors.contains(QDir::toNativeSeparators(path("photos")) +
                                       "/caf\\xE9.png: Could not open image: Its name is not "
                                       "valid UTF-8"))
        << folder.errors.toStdString();
    EXPECT_TRUE(folder.errors.contains("1 succeeded, 1 failed")) << folder.errors.toStdString();
    EXPECT_EQ(entries(path("out")), QStringList({"ok.png"}));

    // printf's octal \351 emits the single byte 0xE9. A name like this given on the command line,
    // as input, as output or in the folder list, is a usage error (exit 2) before any work.
    for (const char* script :
         {"exec \"$0\" \"$(printf 'photos/caf\\351.png')\" out.png denoise",
          "exec \"$0\" photos/ok.png \"$(printf 'caf\\351.png')\" denoise",
          "exec \"$0\" -o out2 -s denoise \"$(printf 'photos/caf\\351.png')\" photos/ok.png"}) {
        const BatchRun run = run_batch_in_shell(dir.path(), QString::fromLatin1(script));
        EXPECT_EQ(run.exit_code, 2) << script;
        EXPECT_TRUE(run.errors.contains("caf\\xE9.png: the name is not valid UTF-8"))
            << script << ": " << run.errors.toStdString();
    }
    // None of the three shell runs wrote a file or created a folder.
    EXPECT_FALSE(QFileInfo::exists(path("out.png")));
    EXPECT_FALSE(QFileInfo::exists(path("out2")));
}

// Starts the tool with --time, and sends the signal once standard error shows `started`.
struct Interrupted {
    // Defaults of -1 and CrashExit make a run that never finished look unlike a clean exit.
    int exit_code = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString errors;
};

// Starts the tool, reads standard error until `started` shows, waits `delay_ms`, then signals only
// if the process still runs. It waits up to 120 s for the exit and appends whatever standard error
// remains.
Interrupted interrupt_when(const QStringList& arguments, const QString& started, int delay_ms,
                           int signal_number) {
    Interrupted result;
    QProcess process;
    process.setReadChannel(QProcess::StandardError);  // so a line wakes the wait below at once
    process.start(test::batch_program(), QStringList{"--time"} + arguments);
    result.errors = test::standard_error_until(process, started);
    // The pause places the signal inside the step that follows the marker.
    QThread::msleep(static_cast<unsigned long>(delay_ms));
    EXPECT_EQ(process.state(), QProcess::Running) << result.errors.toStdString();
    if (process.state() == QProcess::Running) {
        EXPECT_EQ(::kill(static_cast<pid_t>(process.processId()), signal_number), 0);
    }
    EXPECT_TRUE(process.waitForFinished(120000));
    result.errors += QString::fromUtf8(process.readAllStandardError());
    // The exit code is only meaningful when `status` is NormalExit.
    result.exit_code = process.exitCode();
    result.status = process.exitStatus();
    return result;
}

using test::STOPPING_SIGNALS;
using test::StoppingSignal;

TEST_F(SingleFileForm, InterruptAbandonsThePictureAndWritesNothing) {
    // Signalled as the first step ends, while the long steps after it run (on 24 megapixels,
    // each some 30 ms on eight cores, seconds on a slow machine): the rest is never started.
    QStringList arguments{in, path("out.png"), "resize=6000x4000"};
    // Upscaling to 6000×4000 followed by 16 sharpening passes makes the run long enough for the
    // signal to land mid-run.
    for (int i = 0; i < 16; ++i) {
        arguments << "smart-sharpen";
    }
    for (const StoppingSignal& signal : STOPPING_SIGNALS) {
        // The trailing space matches the step's --time line, which is printed when the step ends.
        const Interrupted run = interrupt_when(arguments, "resize=6000x4000 ", 0, signal.number);
        // NormalExit means the tool caught the signal and exited with its own code rather than
        // being killed; each signal's expected code comes from `STOPPING_SIGNALS`.
        EXPECT_EQ(run.status, QProcess::NormalExit) << strsignal(signal.number);
        EXPECT_EQ(run.exit_code, signal.exit_code) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("interrupted; nothing was written"))
            << run.errors.toStdString();
        // Only the input remains: no out.png and no partial file.
        EXPECT_EQ(entries(dir.path()), QStringList({"in.png"})) << strsignal(signal.number);
    }
}

TEST_F(SingleFileForm, InterruptStopsACutOutInProgress) {
    // The model path is taken from VEXLORA_SEGMENTATION_MODEL, or else the default under the build
    // folder; the test is skipped when no model is there.
    const QByteArray model = qgetenv("VEXLORA_SEGMENTATION_MODEL");
    if (!QFileInfo::exists(model.isEmpty() ? QStringLiteral(VEXLORA_BIN_DIR "/models/isnet.onnx")
                                           : QString::fromLocal8Bit(model))) {
        GTEST_SKIP() << "no segmentation model (scripts/fetch-model)";
    }
    // The cut-out is the last step: only its cancellation keeps the result from being written.
    // It starts as the denoise line is printed and takes seconds (the network's load and pass).
    for (const StoppingSignal& signal : STOPPING_SIGNALS) {
        // A pause of 300 ms lets the cut-out begin before the signal.
        const Interrupted run = interrupt_when(
            {in, path("out.png"), "denoise", "remove-background"}, "denoise ", 300, signal.number);
        EXPECT_EQ(run.status, QProcess::NormalExit) << strsignal(signal.number);
        EXPECT_EQ(run.exit_code, signal.exit_code) << run.errors.toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList({"in.png"})) << strsignal(signal.number);
    }
}
#endif

}  // namespace
}  // namespace vexlora
