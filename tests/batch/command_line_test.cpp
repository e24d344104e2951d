// The command line is read by the option declarations: each refusal names the option and what
// was wrong before any picture is read, and the options select and fill the two forms.
#include <gtest/gtest.h>

#include "batch/command_line.h"

namespace vexlora::batch {
namespace {

// Parses with the program name added as the first argument and returns the UsageError's text, or
// an empty string when parsing succeeds; any other exception passes through to the test.
QString refusal_of(const QStringList& arguments) {
    try {
        parse_command_line(QStringList{"vexlora-batch"} + arguments);
    } catch (const UsageError& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

TEST(CommandLine, RefusalsNameTheOptionAndTheFault) {
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // The cases cover an option left without a value at the end, unknown options in both forms,
    // bad values, an extension naming no format, and missing required pieces.
    const Case cases[] = {
        {{"-o", "out", "-s", "denoise", "in", "--format"}, "--format needs a value"},
        {{"-o", "out", "-s", "denoise", "in", "--icon-size"}, "--icon-size needs a value"},
        {{"-o", "out", "-s", "denoise", "in", "-s"}, "-s needs a value"},
        {{"-o", "out", "-s", "denoise", "in", "--out-dir"}, "--out-dir needs a value"},
        {{"-o", "out", "-s", "denoise", "--frobnicate", "in"}, "unknown option '--frobnicate'"},
        {{"--frobnicate", "in.png", "out.png"}, "unknown option '--frobnicate'"},
        {{"--icon-size", "x", "in", "out"}, "--icon-size takes a whole number"},
        {{"--format", "gif", "in", "out.png"},
         "unknown format 'gif'; the formats are: bmp, ico, jpeg (or jpg), png, webp"},
        {{"in", "out.gif"},
         "OUTPUT out.gif: '.gif' names no format this tool writes; use one of the extensions bmp, "
         "ico, jpeg (or jpg), png, webp, or give --format F"},
        {{"--format", "ico", "in", "out"},
         "--format ico needs --icon-size N (16, 24, 32, 48, 64, 128, 256 or 512)"},
        {{"--icon-size", "16", "in", "out.png"}, "--icon-size is only for --format ico"},
        {{"-o", "out", "-s", "denoise", "in", "--quality"}, "--quality needs a value"},
        {{"-o", "out", "-s", "denoise", "--quality", "60", "in"},
         "--quality is only for --format jpeg or webp"},  // the folder form's default, png
        {{"--quality", "1000", "in", "out.webp"},
         "--quality takes a whole number from 1 to 100, not '1000'"},
        {{"-o", "out", "in"}, "at least one --step STEP is required with --out-dir"},
        {{"--step", "denoise", "in"}, "--out-dir DIR is required with --step"},
        {{"-o", "out", "-s", "denoise"}, "no INPUT given"},
        {{"in.png"}, "INPUT and OUTPUT are required"},
    };
    // The whole message must match, not just a part of it.
    for (const Case& c : cases) {
        EXPECT_EQ(refusal_of(c.arguments), QString::fromUtf8(c.message))
            << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, OptionsSelectAndFillTheForms) {
    // -h or --help anywhere selects Help, even when another option such as "-o" lacks its value;
    // --version does the same past a dangling -s.
    EXPECT_EQ(parse_command_line({"vexlora-batch", "in", "out", "-h"}).form, Request::Form::Help);
    EXPECT_EQ(parse_command_line({"vexlora-batch", "-o", "--help"}).form, Request::Form::Help);
    EXPECT_EQ(parse_command_line({"vexlora-batch", "--version", "-s"}).form,
              Request::Form::Version);

    // The extension ".JPG" in capitals still maps to the jpeg format, and --time sets the time
    // flag.
    const Request single = parse_command_line({"vexlora-batch", "--time", "in.png", "out.JPG"});
    EXPECT_EQ(single.form, Request::Form::SingleFile);
    EXPECT_TRUE(single.time);
    EXPECT_EQ(single.pipeline.format, "jpeg");
    // An output with no extension gets png.
    EXPECT_EQ(parse_command_line({"vexlora-batch", "in", "out"}).pipeline.format, "png");
    // --format ico overrides the png that out.png would give, and the icon size is stored with the
    // pipeline options.
    const Request icon = parse_command_line(
        {"vexlora-batch", "--format", "ico", "--icon-size", "32", "in", "out.png"});
    EXPECT_EQ(icon.pipeline.format, "ico");
    EXPECT_EQ(icon.pipeline.options.icon_size, 32);

    // A folder option anywhere before "--" selects the folder form; after it, names are inputs.
    const Request folder =
        parse_command_line({"vexlora-batch", "a.png", "--overwrite", "--format", "jpg", "-o", "out",
                            "--step", "denoise", "-s", "resize=4x3", "--", "-s"});
    EXPECT_EQ(folder.form, Request::Form::Folder);
    EXPECT_TRUE(folder.overwrite);
    EXPECT_EQ(folder.out_dir, "out");
    // "jpg" is stored under the name "jpeg".
    EXPECT_EQ(folder.pipeline.format, "jpeg");
    // --step and -s both add steps, kept in the order given.
    ASSERT_EQ(folder.pipeline.steps.size(), 2U);
    EXPECT_EQ(folder.pipeline.steps[1].text, "resize=4x3");
    // "a.png" given before the options is still an input, and "-s" after "--" is taken as an input
    // name.
    EXPECT_EQ(folder.inputs, QStringList({"a.png", "-s"}));
}

// Where the first cut-out checks a box against the picture, the network is left to that cut-out,
// so a picture the box does not fit is refused without the network ever loading.
TEST(CommandLine, TheNetworkWaitsForAFirstCutOutThatChecksThePicture) {
    const struct {
        QStringList steps;
        bool waits;
    } cases[] = {
        {{"remove-background=1,2,3,4"}, true},
        {{"brightness=1.2", "remove-background=1,2,3,4", "blur-background=3"}, true},
        {{"remove-background"}, false},
        {{"blur-background=3", "remove-background=1,2,3,4"}, false},
        {{"subject-canvas=200x200"}, false},
        {{"brightness=1.2"}, false},
    };
    for (const auto& c : cases) {
        // Steps follow INPUT and OUTPUT in the single-file form.
        const Request request =
            parse_command_line(QStringList{"vexlora-batch", "in.png", "out.png"} + c.steps);
        EXPECT_EQ(first_cut_out_checks_picture(request.pipeline.steps), c.waits)
            << c.steps.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace vexlora::batch
