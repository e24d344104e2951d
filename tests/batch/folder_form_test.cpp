// vexlora-batch's folder form: the same results as the single-file form, the checks made before
// any picture is read, and files that are never replaced, damaged or left half-written.
#include <gtest/gtest.h>

#include "batch/batch_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>

#include "imaging/codecs/decode.h"
#include "support/file_signatures.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlora {
namespace {

using test::BatchRun;
using test::entries;
using test::lines_matching;
using test::read_all;
using test::run_batch;

class FolderForm : public ::testing::Test {
  protected:
    QString picture(const QString& name, int seed = 1, const char* format = "png") {
        return test::write_image(dir, name, test::noisy_picture(24, 16, seed), format);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(FolderForm, WritesWhatTheSingleFileFormWritesForEachPictureOfTheFolders) {
    // The photos folder holds two pictures, a text file and a subfolder with a third picture.
    // d.bmp lies outside it and is named on its own, so one run mixes a folder input with a file
    // input.
    QDir(dir.path()).mkpath("photos/sub");
    picture("photos/b.png", 2);
    picture("photos/a.jpg", 3, "jpeg");
    picture("photos/sub/c.png", 4);
    test::write_bytes(dir, "photos/notes.txt", "not a picture");
    const QString extra = picture("d.bmp", 5, "bmp");
    const QStringList steps{"-s", "warmth=0.5", "--step", "resize=12x9"};
    // Outputs take each input's base name with the --format extension, so a.jpg, b.png and d.bmp
    // become a.bmp, b.bmp and d.bmp.
    const BatchRun run = run_batch(QStringList{"--format", "bmp", "-o", path("out")} + steps +
                                   QStringList{path("photos"), extra});
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    // Only the folder's own entries are read. sub/c.png yields no c.bmp, and the subfolder is not
    // named anywhere in the errors.
    EXPECT_EQ(entries(path("out")), QStringList({"a.bmp", "b.bmp", "d.bmp"}));
    EXPECT_TRUE(run.errors.contains("notes.txt: skipped, not a picture"))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("sub"));
    // The count of 3 is a.jpg, b.png and d.bmp. notes.txt is skipped, not counted as a failure.
    EXPECT_TRUE(run.errors.contains("3 succeeded, 0 failed"));
    // Each folder result must match, byte for byte, what the single-file form writes from the same
    // input with the same steps. That form takes the steps after OUTPUT without -s, and the same
    // single.bmp path is reused for every input.
    for (const QString& input : {path("photos/a.jpg"), path("photos/b.png"), extra}) {
        const QString single = path("single.bmp");
        ASSERT_EQ(
            run_batch({"--format", "bmp", input, single, "warmth=0.5", "resize=12x9"}).exit_code,
            0);
        EXPECT_EQ(read_all(path("out/" + QFileInfo(input).completeBaseName() + ".bmp")),
                  read_all(single))
            << input.toStdString();
        EXPECT_EQ(test::file_kind(read_all(single)), "bmp") << input.toStdString();
    }
}

TEST_F(FolderForm, WritesWebpAtTheQualityAskedAsTheSingleFileFormDoes) {
    const QString in = path("a.png");
    // Converting to RGB32 drops alpha, so the picture is opaque. The chunk check below expects the
    // lossy encoding for such a picture.
    ASSERT_TRUE(test::noisy_picture(24, 16, 3).convertToFormat(QImage::Format_RGB32).save(in));
    const BatchRun run =
        run_batch({"--format", "webp", "--quality", "40", "-o", path("out"), "-s", "denoise", in});
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_EQ(entries(path("out")), QStringList({"a.webp"}));
    const QString single = path("single.webp");
    // The single-file form at the same quality must give identical bytes.
    ASSERT_EQ(run_batch({"--quality", "40", in, single, "denoise"}).exit_code, 0);
    EXPECT_EQ(read_all(path("out/a.webp")), read_all(single));
    EXPECT_EQ(test::webp_first_chunk(read_all(single)), QByteArray("VP8 "));  // opaque: lossy
    // A second encode at 90 must come out larger than the one at 40, which shows that --quality
    // reaches the encoder.
    ASSERT_EQ(run_batch({"--quality", "90", in, path("at90.webp"), "denoise"}).exit_code, 0);
    EXPECT_LT(read_all(single).size(), read_all(path("at90.webp")).size());
}

TEST_F(FolderForm, RefusesBadCommandLinesBeforeReadingAnyPicture) {
    QDir(dir.path()).mkpath("photos");
    const QString a_png = picture("photos/a.png");
    // a.png and a.jpg share the base name a, so a folder run without --format maps both to one
    // output. The case that names photos expects the message to give both paths.
    picture("photos/a.jpg", 2, "jpeg");
    const QString in = picture("in.png");
    const QString out = path("out");
    struct Case {
        QStringList arguments;
        QString message;
    };
    // Each case pairs its arguments with a fragment of the expected message. Every case must exit
    // with code 2 and must leave out uncreated. The cases cover unknown options and steps, bad or
    // out-of-range values, a missing -o, -s or input, colliding outputs, misuse of --icon-size, an
    // output folder that holds the input, and an -o that names a file.
    const Case cases[] = {
        {{"--frobnicate", "-o", out, "-s", "denoise", in}, "unknown option '--frobnicate'"},
        {{"-o", out, "-s", "blur", in}, "unknown step 'blur'"},
        {{"-o", out, "-s", "resize=0x5", in}, "Width and height must be positive."},
        {{"-o", out, "-s", "warmth=2", in}, "warmth"},
        {{"-s", "denoise", in}, "--out-dir DIR is required"},
        {{"-o", out, in}, "--step STEP is required"},
        {{"-o", out, "-s", "denoise"}, "no INPUT"},
        {{"-o", out, "-s", "denoise", path("photos")},
         QDir::toNativeSeparators(path("photos/a.jpg")) + " and " +
             QDir::toNativeSeparators(a_png) + " would both write"},
        {{"-o", out, "-s", "denoise", in, in}, "would both write"},
        {{"--format", "ico", "--icon-size", "600", "-o", out, "-s", "denoise", in},
         "--icon-size 600"},
        {{"--icon-size", "32", "-o", out, "-s", "denoise", in}, "only for --format ico"},
        {{"--format", "ico", "-o", out, "-s", "denoise", in}, "needs --icon-size"},
        {{"--overwrite", "-o", path("photos"), "-s", "denoise", a_png},
         "would write over the input"},
        {{"-o", in, "-s", "denoise", a_png}, "is not a folder"},
    };
    for (const Case& c : cases) {
        const BatchRun run = run_batch(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.message))
            << c.message.toStdString() << " in " << run.errors.toStdString();
        // out never existing after any case shows that each refusal comes before an output folder
        // is made.
        EXPECT_FALSE(QFileInfo::exists(out)) << c.arguments.join(' ').toStdString();
    }
    // a_png still decodes to the picture written from seed 1, so no refused run touched it.
    EXPECT_EQ(decode_image_file(a_png), test::noisy_picture(24, 16, 1));
}

TEST_F(FolderForm, ReplacesAnExistingOutputOnlyWithOverwrite) {
    const QString a = picture("a.png");
    const QString b = picture("b.png", 2);
    QDir(dir.path()).mkpath("out");
    // A file that is not a picture sits where a.png's output would go. Without --overwrite it must
    // survive untouched.
    test::write_bytes(dir, "out/a.png", "keep me");
    const BatchRun kept = run_batch({"-o", path("out"), "-s", "denoise", a, b});
    // Exit code 1 marks a run in which some pictures failed. a is reported as a failure naming the
    // existing output, yet b is still written.
    EXPECT_EQ(kept.exit_code, 1);
    EXPECT_TRUE(kept.errors.contains(QDir::toNativeSeparators(a) + ": " +
                                     QDir::toNativeSeparators(path("out/a.png")) + " exists"))
        << kept.errors.toStdString();
    EXPECT_TRUE(kept.errors.contains("1 succeeded, 1 failed"));
    EXPECT_EQ(read_all(path("out/a.png")), "keep me");
    EXPECT_TRUE(QFileInfo::exists(path("out/b.png")));

    // With --overwrite the same run succeeds, and out/a.png becomes a real 24x16 picture in place
    // of the text.
    const BatchRun replaced = run_batch({"--overwrite", "-o", path("out"), "-s", "denoise", a, b});
    EXPECT_EQ(replaced.exit_code, 0) << replaced.errors.toStdString();
    EXPECT_EQ(decode_image_file(path("out/a.png")).size(), QSize(24, 16));
}

// Archives and drawings found in a folder are skipped as not pictures; named on their own they
// are refused as a format not supported. The SVG reader would take any gzip data for a drawing.
TEST_F(FolderForm, ArchivesAndDrawingsAreNotPictures) {
    QDir(dir.path()).mkpath("photos");
    picture("photos/a.png");
    const QString archive =
        test::write_bytes(dir, "photos/b.tar.gz",
                          QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "data");
    const QString drawing = test::write_bytes(
        dir, "photos/c.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"></svg>");
    // Skipped entries are not failures: the run exits 0 and the summary counts only a.png.
    const BatchRun run = run_batch({"-o", path("out"), "-s", "denoise", path("photos")});
    EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
    for (const QString& skipped : {archive, drawing}) {
        EXPECT_TRUE(
            run.errors.contains(QDir::toNativeSeparators(skipped) + ": skipped, not a picture"))
            << run.errors.toStdString();
    }
    EXPECT_TRUE(run.errors.contains("1 succeeded, 0 failed")) << run.errors.toStdString();

    // The same drawing named alone in the single-file form is a failure with exit 1 and a two-line
    // message. No output file is written.
    const BatchRun single = run_batch({drawing, path("drawing.png"), "denoise"});
    EXPECT_EQ(single.exit_code, 1);
    EXPECT_TRUE(
        single.errors.contains("Could not open image:\nSVG drawings are not a supported format"))
        << single.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("drawing.png")));
}

TEST_F(FolderForm, ReportsEachFailureOnOneLineAndGoesOn) {
    // broken holds only the eight given bytes, so it cannot be opened as a picture. missing is
    // never created.
    const QString broken = test::write_bytes(dir, "broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString good = picture("good.png");
    const QString missing = path("missing.png");
    const QString huge = picture("huge.png", 3);
    // This width is not refused with code 2, as resize=0x5 is. It fails when applied to the
    // picture, so the run ends with 1 and a "Resize failed" line naming the input.
    const BatchRun run = run_batch(
        {"-o", path("out"), "-s", "resize=99999999999999999999x2", "-s", "denoise", huge});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.errors.contains(QDir::toNativeSeparators(huge) + ": Resize failed: "))
        << run.errors.toStdString();

    // The inputs come in the order broken, good, missing. Each failure takes one line prefixed
    // with its input's path, the run still writes good.png, and the summary counts 1 success and 2
    // failures.
    const BatchRun mixed = run_batch({"-o", path("out"), "-s", "denoise", broken, good, missing});
    EXPECT_EQ(mixed.exit_code, 1);
    // The last lines are the tool's own (an image library may have warned before them).
    const QStringList all = mixed.errors.trimmed().split('\n');
    ASSERT_GE(all.size(), 3) << mixed.errors.toStdString();
    // The last three lines hold the two failures in input order, then the summary.
    const QStringList lines = all.mid(all.size() - 3);
    EXPECT_TRUE(lines[0].startsWith(QDir::toNativeSeparators(broken) + ": Could not open image: "));
    EXPECT_TRUE(
        lines[1].startsWith(QDir::toNativeSeparators(missing) + ": Could not open image: "));
    EXPECT_EQ(lines[2], "1 succeeded, 2 failed");
    EXPECT_EQ(entries(path("out")), QStringList({"good.png"}));
}

TEST_F(FolderForm, TimeLinesNameTheInputAndNoProgressWithoutATerminal) {
    const QString a = picture("a.png");
    const BatchRun run =
        run_batch({"--time", "-o", path("out"), "-s", "warmth=0.5", "-s", "denoise", a});
    ASSERT_EQ(run.exit_code, 0);
    // The tool's own lines: one per step, then the summary (a library may warn besides them).
    const QStringList lines = lines_matching(
        run.errors,
        QRegularExpression("^(a\\.png \\S+ [0-9]+\\.[0-9]|[0-9]+ succeeded, [0-9]+ failed)$"));
    ASSERT_EQ(lines.size(), 3) << run.errors.toStdString();
    EXPECT_TRUE(
        QRegularExpression("^a\\.png warmth=0\\.5 [0-9]+\\.[0-9]$").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^a\\.png denoise [0-9]+\\.[0-9]$").match(lines[1]).hasMatch());
    EXPECT_EQ(lines[2], "1 succeeded, 0 failed");
    // Standard error is captured rather than a terminal, so no carriage return may appear, which
    // means no progress line is rewritten in place.
    EXPECT_FALSE(run.errors.contains('\r'));
}

TEST_F(FolderForm, OutputThatIsTheInputIsRefusedInTheSingleFileForm) {
    const QString in = picture("in.png");
    const QByteArray before = read_all(in);
    const QString symbolic = path("symbolic.png");
    // The output is tried as the input's own path, as a symbolic link to it and, on Unix, as a
    // hard link to it. Each must be refused with code 2, and the input's bytes must stay as they
    // were.
    ASSERT_TRUE(QFile::link(in, symbolic));
    QStringList outputs{in, symbolic};
#ifdef Q_OS_UNIX
    const QString hard = path("hard.png");
    ASSERT_EQ(::link(QFile::encodeName(in).constData(), QFile::encodeName(hard).constData()), 0);
    outputs << hard;
#endif
    for (const QString& output : outputs) {
        const BatchRun run = run_batch({in, output, "brightness=0"});
        EXPECT_EQ(run.exit_code, 2) << output.toStdString();
        EXPECT_TRUE(run.errors.contains("is the input picture")) << run.errors.toStdString();
        EXPECT_EQ(read_all(in), before);
    }
}

#ifdef Q_OS_UNIX
// An existing output that is one of the inputs under another name is found among many inputs.
TEST_F(FolderForm, AnOutputThatIsAnInputThroughALinkIsRefused) {
    QDir(dir.path()).mkpath("photos");
    QStringList inputs;
    for (int i = 0; i < 5; ++i) {
        inputs << picture(QStringLiteral("photos/p%1.png").arg(i), i);
    }
    // inputs[3], which is p3, is the picture that out/q.png will be linked to.
    const QString in = inputs[3];
    const QByteArray before = read_all(in);
    const auto link_hard = [](const QString& target, const QString& name) {
        return ::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) ==
               0;
    };
    const auto link_symbolic = [](const QString& target, const QString& name) {
        return QFile::link(target, name);
    };
    for (const auto& make_link :
         {std::function<bool(const QString&, const QString&)>(link_hard),
          std::function<bool(const QString&, const QString&)>(link_symbolic)}) {
        // Each link kind starts from an empty out folder, so the link from the previous pass is
        // gone.
        QDir(path("out")).removeRecursively();
        QDir(dir.path()).mkpath("out");
        // out/q.png becomes a link to p3. The other input, q.png, would write out/q.png, and with
        // --overwrite that write would land in p3.
        ASSERT_TRUE(make_link(in, path("out/q.png")));
        const QString other = picture("q.png", 9);
        // other is placed between p2 and p3, so it comes before the input its output leads to. The
        // refusal must still name both files and exit with 2.
        const BatchRun run =
            run_batch(QStringList{"--overwrite", "-o", path("out"), "-s", "brightness=0"} +
                      inputs.mid(0, 3) + QStringList{other} + inputs.mid(3));
        EXPECT_EQ(run.exit_code, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QDir::toNativeSeparators(other) +
                                        " would write over the input " +
                                        QDir::toNativeSeparators(in)))
            << run.errors.toStdString();
        // p3's bytes are unchanged after each pass.
        EXPECT_EQ(read_all(in), before);
    }
}

TEST_F(FolderForm, SpecialFilesAreNeverReplaced) {
    const QString in = picture("a.png");
    QDir(dir.path()).mkpath("out");
    const QString fifo = path("out/a.png");
    // A FIFO sits where a.png's output would go.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The single-file form refuses it with code 2. The folder form, even with --overwrite, counts
    // it as that picture's failure and exits with 1.
    const BatchRun single = run_batch({in, fifo});
    EXPECT_EQ(single.exit_code, 2);
    EXPECT_TRUE(single.errors.contains("is not a regular file")) << single.errors.toStdString();
    const BatchRun folder = run_batch({"--overwrite", "-o", path("out"), "-s", "denoise", in});
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_TRUE(folder.errors.contains("is not a regular file")) << folder.errors.toStdString();
    struct stat status {};
    // lstat rather than stat, so the check looks at the entry itself. It must still be a FIFO and
    // the only entry in out.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(entries(path("out")), QStringList({"a.png"}));
}

// Entries of a folder that cannot be looked into are failures naming the reason (links to
// nothing are what a drive that is not mounted leaves); special files are not pictures and are
// never opened (a FIFO would block the run); hidden files, the writer's temporary files among
// them, are passed over without a word.
TEST_F(FolderForm, EntriesThatCannotBeOpenedAreFailuresSpecialFilesAreSkipped) {
    QDir(dir.path()).mkpath("photos");
    picture("photos/a.png");
    picture("photos/.hidden.png", 2);
    // Two hidden entries are added, one named like the writer's temporary files. Neither may be
    // reported or counted.
    test::write_bytes(dir, "photos/.vexlora-save-Ab12Cd", "half a picture");
    const auto symbolic = [](const QString& target, const QString& name) {
        return ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(name).constData()) == 0;
    };
    const auto fifo = [](const QString& name) {
        return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0;
    };
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        QString told;
    };
    // b points into a folder that does not exist, c points to itself, d and e point to each other,
    // f is a FIFO, and g points to f. b to e are failures; f and g are skipped.
    const Case cases[] = {
        {"b.png", [&](const QString& p) { return symbolic(path("unmounted/b.png"), p); },
         "Could not open image: the link points to nothing"},
        {"c.png", [&](const QString& p) { return symbolic(p, p); },
         "Could not open image: too many levels of symbolic links"},
        {"d.jpg", [&](const QString& p) { return symbolic(path("photos/e.png"), p); },
         "Could not open image: too many levels of symbolic links"},
        {"e.png", [&](const QString& p) { return symbolic(path("photos/d.jpg"), p); },
         "Could not open image: too many levels of symbolic links"},
        {"f.png", fifo, "skipped, not a picture"},
        {"g.png", [&](const QString& p) { return symbolic(path("photos/f.png"), p); },
         "skipped, not a picture"},
    };
    for (const Case& c : cases) {
        // The links are made in case order, so d.jpg points at e.png before e.png exists. The pair
        // becomes a loop once e.png is made.
        ASSERT_TRUE(c.make(path(QStringLiteral("photos/") + c.name))) << c.name;
    }
    const BatchRun run = run_batch({"-o", path("out"), "-s", "denoise", path("photos")});
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    // Each entry must get exactly one line: its path, then the reason given in its case.
    for (const Case& c : cases) {
        const QString line =
            QDir::toNativeSeparators(path(QStringLiteral("photos/") + c.name)) + ": " + c.told;
        EXPECT_EQ(lines_matching(run.errors,
                                 QRegularExpression("^" + QRegularExpression::escape(line) + "$"))
                      .size(),
                  1)
            << line.toStdString() << " in " << run.errors.toStdString();
    }
    // a.png is the one success and b, c, d and e are the 4 failures. f and g are skipped and not
    // counted, and neither are the hidden files.
    EXPECT_TRUE(run.errors.endsWith("\n1 succeeded, 4 failed\n")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("hidden")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(".vexlora-save")) << run.errors.toStdString();
    EXPECT_EQ(entries(path("out")), QStringList({"a.png"}));
}

// A picture the user may not read is a failure that says why, not a file passed over. Root
// reads every file, so the tool is then run as nobody, the folders opened to that user; the
// build folder may lie where nobody cannot enter (a checkout under /root), so nobody runs a copy
// of the program in the test's own folder.
TEST_F(FolderForm, APictureThatCannotBeReadIsAFailureNamingTheReason) {
    QDir(dir.path()).mkpath("photos");
    QDir(dir.path()).mkpath("out");
    picture("photos/a.png");
    const QString locked = picture("photos/locked.png", 2);
    // Mode 0 takes every permission from locked, while a.png stays readable.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // The child exits with this code when it cannot become nobody. That exit, with nothing on
    // standard error, leads to a skip rather than a failure.
    constexpr int CANNOT_BECOME_NOBODY = 77;
    QString program = test::batch_program();
    QProcess process;
    if (::geteuid() == 0) {
        program = test::copy_of_batch_program(path("program"));
        ASSERT_FALSE(program.isEmpty());
        // 0755 lets nobody enter these folders and run the copied program. out gets 0777 so that
        // nobody can write the result there.
        for (const QString& folder : {dir.path(), path("photos"), path("program")}) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path("out")).constData(), 0777), 0);
        // This runs in the child before the program starts. Supplementary groups are cleared first
        // and the group is set before the user, because once the user is nobody the process can no
        // longer change either.
        process.setChildProcessModifier([] {
            constexpr uid_t NOBODY = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
                ::_exit(CANNOT_BECOME_NOBODY);
            }
        });
    }
    process.start(program, {"-o", path("out"), "-s", "denoise", path("photos")});
    // Only a start that failed is skipped. Any other outcome goes on to the checks below.
    if (!process.waitForStarted(60000) && process.error() == QProcess::FailedToStart) {
        GTEST_SKIP() << "nobody cannot start " << program.toStdString()
                     << " (a folder above it is closed to that user)";
    }
    ASSERT_TRUE(test::finished_within(process, 60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitCode() == CANNOT_BECOME_NOBODY && errors.isEmpty()) {
        GTEST_SKIP() << "root that cannot run a program as nobody";
    }
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QDir::toNativeSeparators(locked) +
                                ": Could not open image: Permission denied\n"))
        << errors.toStdString();
    // The locked picture must be a failure carrying the system's reason, not a skipped entry, and
    // a.png must still be written.
    EXPECT_FALSE(errors.contains("skipped")) << errors.toStdString();
    EXPECT_TRUE(errors.endsWith("\n1 succeeded, 1 failed\n")) << errors.toStdString();
    EXPECT_EQ(entries(path("out")), QStringList({"a.png"}));
}

// Ctrl+C finishes the picture in progress; SIGTERM (timeout(1)) and SIGHUP (the terminal
// closed) abandon its write too. Each ends the run with 128 + the signal's number and leaves no
// partial or temporary file.
TEST_F(FolderForm, InterruptStopsAfterThePictureInProgressAndLeavesNoPartialFile) {
    QDir(dir.path()).mkpath("photos");
    // Eight pictures, p0 to p7, are made. The checks below rely on the run taking p0 first and
    // never reaching p1.
    for (int i = 0; i < 8; ++i) {
        picture(QStringLiteral("photos/p%1.png").arg(i), i);
    }
    for (const test::StoppingSignal& c : test::STOPPING_SIGNALS) {
        const bool in_progress_written = c.number == SIGINT;  // only Ctrl+C lets it finish
        const std::string what = strsignal(c.number);
        QDir(path("out")).removeRecursively();
        QProcess process;
        process.setReadChannel(QProcess::StandardError);  // so a line wakes the wait below at once
        // Each picture is resized to 2400x1600 and then to 9600x6400. With --time every finished
        // step prints a line, which is how the test knows where the run stands.
        process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"),
                      {"--time", "-o", path("out"), "-s", "resize=2400x1600", "-s",
                       "resize=9600x6400", path("photos")});
        // Signalled just after p0's first step is reported, while its last (a long one: 61
        // megapixels) runs: p0 is the picture in progress, and nothing after it is started. (A
        // signal before a step begins abandons the picture; the short wait keeps this one inside
        // the step.)
        QString errors =
            test::standard_error_until(process, QStringLiteral("p0.png resize=2400x1600"));
        // These three checks place the signal while p0's second step runs: the process is alive,
        // p0's first step is reported and its second is not.
        ASSERT_EQ(process.state(), QProcess::Running) << errors.toStdString();
        ASSERT_TRUE(errors.contains("p0.png resize=2400x1600")) << errors.toStdString();
        ASSERT_FALSE(errors.contains("p0.png resize=9600x6400")) << "p0 was done before the signal";
        QThread::msleep(30);
        ASSERT_GT(process.processId(), 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.number), 0);
        ASSERT_TRUE(process.waitForFinished(120000));
        errors += QString::fromUtf8(process.readAllStandardError());
        // NormalExit means the program ends itself with the case's exit code rather than being
        // killed by the signal.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(process.exitCode(), c.exit_code) << what << ": " << errors.toStdString();
        // The summary must end the output with 0 failures. For SIGINT it must count 1 succeeded
        // and 7 not done; for the other signals, 0 and 8.
        const QRegularExpressionMatch summary =
            QRegularExpression(
                "\n([0-9]+) succeeded, 0 failed, ([0-9]+) not done \\(interrupted\\)\n$")
                .match(errors);
        ASSERT_TRUE(summary.hasMatch()) << what << ": " << errors.toStdString();
        EXPECT_EQ(summary.captured(1).toInt(), in_progress_written ? 1 : 0) << what;
        EXPECT_EQ(summary.captured(2).toInt(), in_progress_written ? 7 : 8) << what;
        // p0's second step is reported under every signal. p1 is never named, so no later picture
        // was started.
        EXPECT_TRUE(errors.contains("p0.png resize=9600x6400")) << what;
        EXPECT_FALSE(errors.contains("p1.png")) << what << ": " << errors.toStdString();
        // Under SIGINT, out holds only p0.png at the full 9600x6400. Under the other signals, out
        // is empty.
        if (in_progress_written) {
            EXPECT_EQ(entries(path("out")), QStringList({"p0.png"}));
            EXPECT_EQ(decode_image_file(path("out/p0.png")).size(), QSize(9600, 6400));
        } else {
            EXPECT_EQ(entries(path("out")), QStringList()) << what;
        }
    }
}
#endif

TEST(BatchHelp, ShowsBothFormsWithAnExampleOfEachAndTheVersion) {
    QProcess process;
    process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"), {"--help"});
    process.waitForFinished(60000);
    // The usage lines wrap at the terminal's width: compared with the spacing made single.
    const QString help = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    // Both forms' usage lines, and an example of each, must appear in the help.
    EXPECT_TRUE(help.contains("INPUT OUTPUT [STEP ...]"));
    EXPECT_TRUE(help.contains("--out-dir DIR"));
    EXPECT_TRUE(help.contains("vexlora-batch photo.jpg small.png resize=1080x1080"));
    EXPECT_TRUE(help.contains("-o cut-outs -s remove-background"));
    // The same QProcess is reused for --version, which must print the program's name and version
    // and exit with 0.
    process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"), {"--version"});
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              "vexlora-batch " VEXLORA_VERSION "\n");
}

}  // namespace
}  // namespace vexlora
