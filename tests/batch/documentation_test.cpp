// vexlora-batch --help and the generated man page list exactly the declared tools' steps, the
// registered output formats and the icon sizes the Iconify tool declares. Both texts are read as
// a reader would and compared with those declarations, not with the code that wrote them.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <set>

#include "batch/command_line.h"
#include "batch/registry.h"
#include "batch_runner.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/webp.h"
#include "tools/export.h"
#include "tools/tool_list.h"

namespace vexlora {
namespace {

using Entries = std::map<QString, QString>;  // tag -> its text, in one line

QString one_line(const QString& text) {
    return text.simplified();
}

// Under a heading such as "Steps:", each "  TAG  text" line, with its indented continuations.
Entries help_entries(const QString& help, const QString& heading) {
    Entries entries;
    const QStringList lines = help.split('\n');
    qsizetype at = lines.indexOf(heading);
    EXPECT_GE(at, 0) << heading.toStdString();
    static const QRegularExpression entry(QStringLiteral("^  (\\S.*?)(?:\\s{2,}(.*))?$"));
    QString tag;
    for (++at; at < lines.size() && !lines.at(at).isEmpty(); ++at) {
        const QString& line = lines.at(at);
        if (line.startsWith(QStringLiteral("   "))) {
            entries[tag] = one_line(entries[tag] + ' ' + line);
            continue;
        }
        const QRegularExpressionMatch match = entry.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        tag = match.captured(1);
        entries[tag] = one_line(match.captured(2));
    }
    return entries;
}

QString roff_to_text(QString roff) {
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIR]"));
    roff.remove(fonts);
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    roff.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    roff.remove(QStringLiteral("\\&"));
    return roff;
}

// Under ".SH HEADING", each ".TP" entry: the tag line and the text lines up to the next macro.
Entries man_entries(const QString& page, const QString& heading) {
    Entries entries;
    const QStringList lines = page.split('\n');
    qsizetype at = lines.indexOf(QStringLiteral(".SH ") + heading);
    EXPECT_GE(at, 0) << heading.toStdString();
    for (++at; at < lines.size() && !lines.at(at).startsWith(QStringLiteral(".SH")); ++at) {
        if (lines.at(at) != QStringLiteral(".TP") || at + 1 >= lines.size()) {
            continue;
        }
        const QString tag = roff_to_text(lines.at(++at));
        QString text;
        while (at + 1 < lines.size() && !lines.at(at + 1).startsWith('.')) {
            text += ' ' + roff_to_text(lines.at(++at));
        }
        entries[tag] = one_line(text);
    }
    return entries;
}

// "warmth=T": the step's name, and its parameters' placeholders after "=".
QString step_form(const ToolDeclaration& tool) {
    const QString name = QString::fromLatin1(tool.id);
    if (tool.value_optional()) {
        return name + "[=" + tool.value_syntax() + ']';
    }
    return tool.parameters.empty() ? name : name + '=' + tool.value_syntax();
}

Entries declared_steps() {
    Entries expected;
    for (const ToolDeclaration* tool : tool_declarations()) {
        if (tool->is_step()) {
            expected[step_form(*tool)] = one_line(tool->help(*tool));
        }
    }
    return expected;
}

// A step of one number within a closed range says which: "T from -1 (cool) to 1 (warm)".
void expect_ranges_stated(const Entries& steps, const char* which) {
    for (const ToolDeclaration* tool : tool_declarations()) {
        if (!tool->is_step() || tool->parameters.size() != 1 ||
            !tool->parameters[0].has_closed_range()) {
            continue;
        }
        const ParameterDeclaration& parameter = tool->parameters[0];
        const QString form = step_form(*tool);
        ASSERT_TRUE(steps.count(form)) << which << ": " << form.toStdString();
        const QRegularExpression range(
            QStringLiteral("from %1\\b.* to %2\\b")
                .arg(QRegularExpression::escape(QString::number(parameter.minimum)),
                     QRegularExpression::escape(QString::number(parameter.maximum))));
        EXPECT_TRUE(range.match(steps.at(form)).hasMatch())
            << which << ": " << steps.at(form).toStdString();
    }
}

std::vector<int> declared_icon_sizes() {
    std::vector<int> sizes;
    for (const QString& size : ICONIFY.parameters[0].choices()) {
        sizes.push_back(size.toInt());
    }
    return sizes;
}

std::set<QString> registered_formats() {
    std::set<QString> names;
    for (const auto& [name, format] : batch::output_formats()) {
        names.insert(name);
        names.insert(format.other_names.begin(), format.other_names.end());
    }
    return names;
}

// "write the output in format F: bmp, ico, jpeg (or jpg), png. Without it …" -> every name
// listed, the other names included.
std::set<QString> formats_listed(const QString& text) {
    static const QRegularExpression list(QStringLiteral(":\\s*([a-z0-9,() ]+?)\\s*(?:\\.|$)"));
    static const QRegularExpression word(QStringLiteral("[a-z0-9]+"));
    const QRegularExpressionMatch match = list.match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    std::set<QString> names;
    for (auto it = word.globalMatch(match.captured(1)); it.hasNext();) {
        const QString name = it.next().captured();
        if (name != QLatin1String("or")) {
            names.insert(name);
        }
    }
    return names;
}

std::vector<int> sizes_listed(const QString& text) {
    static const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
    std::vector<int> sizes;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        sizes.push_back(it.next().captured().toInt());
    }
    return sizes;
}

// Options and steps in the form each text gives them.
struct Listing {
    Entries options;
    Entries steps;
};

void expect_declarations_listed(const Listing& listing, const char* which) {
    EXPECT_EQ(listing.steps, declared_steps()) << which;
    expect_ranges_stated(listing.steps, which);
    ASSERT_TRUE(listing.options.count("--format F")) << which;
    EXPECT_EQ(formats_listed(listing.options.at("--format F")), registered_formats()) << which;
    ASSERT_TRUE(listing.options.count("--icon-size N")) << which;
    EXPECT_EQ(sizes_listed(listing.options.at("--icon-size N")), declared_icon_sizes()) << which;
    // The qualities written without --quality are the encoders' own.
    ASSERT_TRUE(listing.options.count("--quality Q")) << which;
    const QString quality = listing.options.at("--quality Q").simplified();
    for (const QString& note : {QStringLiteral("JPEG: %1 unless given").arg(JPEG_QUALITY),
                                QStringLiteral("lossy at %1 unless given").arg(WEBP_QUALITY),
                                QStringLiteral("lossless at %1").arg(WEBP_LOSSLESS_QUALITY)}) {
        EXPECT_TRUE(quality.contains(note)) << which << ": " << quality.toStdString();
    }
}

TEST(BatchDocumentation, HelpListsTheDeclaredStepsFormatsAndIconSizes) {
    QProcess process;
    process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"), {"--help"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    expect_declarations_listed({help_entries(help, QStringLiteral("Options:")),
                                help_entries(help, QStringLiteral("Steps:"))},
                               "--help");
}

// The program prints the texts made at build time for a lone --help or --version, and the
// engine answers any other form: both are the declarations' texts, byte for byte.
TEST(BatchDocumentation, HelpAndVersionAreTheDeclaredTextsWhoeverPrintsThem) {
    const QByteArray help = batch::help_text().toUtf8();
    const QByteArray version = (batch::version_text() + '\n').toUtf8();
    const struct {
        QStringList arguments;
        const QByteArray& wanted;
    } cases[] = {
        {{"--help"}, help},
        {{"-o", "--help"}, help},
        {{"--version"}, version},
    };
    for (const auto& c : cases) {
        const test::BatchRun run = test::run_batch(c.arguments);
        EXPECT_EQ(run.exit_code, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.output, c.wanted) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    }
}

TEST(BatchDocumentation, GeneratedManPageListsTheDeclaredStepsFormatsAndIconSizes) {
    const QString page = QString::fromUtf8(test::read_all(QStringLiteral(VEXLORA_MAN_PAGE)));
    ASSERT_FALSE(page.isEmpty()) << VEXLORA_MAN_PAGE;
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH VEXLORA\\-BATCH 1 ")));
    EXPECT_TRUE(page.contains(QStringLiteral("Vexlora " VEXLORA_VERSION)));
    expect_declarations_listed(
        {man_entries(page, QStringLiteral("OPTIONS")), man_entries(page, QStringLiteral("STEPS"))},
        "man page");
}

// The page is valid roff for man: groff reports nothing when asked for every warning.
TEST(BatchDocumentation, GeneratedManPageFormatsWithoutWarnings) {
    QProcess groff;
    groff.start(QStringLiteral("groff"), {"-man", "-Tutf8", "-ww", "-z", VEXLORA_MAN_PAGE});
    if (!groff.waitForStarted()) {
        GTEST_SKIP() << "groff is not installed";
    }
    ASSERT_TRUE(groff.waitForFinished(30000));
    EXPECT_EQ(groff.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(groff.readAllStandardError()), QString());
}

}  // namespace
}  // namespace vexlora
