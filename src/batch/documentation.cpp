/*
 * Builds every text that --help and the man page share from the tool's own declarations: the
 * option table, the registry's steps and output formats, the Iconify tool's size choices, the exit
 * status table and the segmentation model's names. description() returns paragraphs of marked
 * sentences, and rendered() turns a marked text into any document's style by passing each plain
 * run, <placeholder> and `literal` to a MarkupStyle; plain_text() is the style with no markup at
 * all. No state is kept beyond the compiled pattern and the plain style, both made once on first
 * use.
 */
#include "batch/documentation.h"

#include <QRegularExpression>

#include "batch/exit_statuses.h"
#include "batch/options.h"
#include "batch/registry.h"
#include "imaging/codecs/file_formats.h"
#include "segmentation/isnet_model.h"
#include "tools/export.h"

namespace vexlora::batch {

namespace {

// "[--format F] [--icon-size N] [--time]": the options both forms take.
QString shared_options_synopsis() {
    QStringList words;
    for (const OptionDeclaration& option : option_declarations()) {
        // The folder-only options are written out in the second synopsis in usage_forms, and
        // --version and --help are not part of a working command, so neither belongs in the shared
        // list.
        if (option.folder_only || option.id == OptionId::Version || option.id == OptionId::Help) {
            continue;
        }
        // Options appear in option_declarations' order; one that takes a value is bracketed with
        // its value's name, a switch alone.
        words << (option.takes_value() ? QStringLiteral("[%1 %2]").arg(QLatin1String(option.name),
                                                                       QLatin1String(option.value))
                                       : QStringLiteral("[%1]").arg(QLatin1String(option.name)));
    }
    return words.join(' ');
}

// ".png, .jpg or .jpeg, .bmp": the editor's formats by their extensions.
QString file_extensions_text() {
    // Each format's extensions are joined with " or ", and the formats are then joined with ", ",
    // in file_formats' order.
    QStringList formats;
    for (const FileFormat& format : file_formats()) {
        QStringList extensions;
        for (const QString& extension : format.extensions) {
            extensions << '.' + extension;
        }
        formats << extensions.join(QStringLiteral(" or "));
    }
    return formats.join(QStringLiteral(", "));
}

}  // namespace

QStringList usage_forms() {
    // Built once and put into both synopses, so the two forms always list the same shared options
    // in the same order.
    const QString shared = shared_options_synopsis();
    return {QStringLiteral("vexlora-batch %1 INPUT OUTPUT [STEP ...]").arg(shared),
            QStringLiteral("vexlora-batch %1 [--overwrite] --out-dir DIR --step STEP [--step STEP "
                           "...] INPUT ...")
                .arg(shared)};
}

QStringList format_names() {
    QStringList names;
    // Only the keys of output_formats are taken, in its iteration order; the formats themselves
    // are not read.
    for (const auto& [name, format] : output_formats()) {
        names << name;
    }
    return names;
}

QString listed_icon_sizes(const QString& last_separator) {
    // Needs at least one choice, since the last one is taken off the list; e.g. choices 16, 24,
    // 256 and 512 with " or " give "16, 24, 256 or 512", and a single choice gives the separator
    // followed by it.
    QStringList sizes = ICONIFY.parameters[0].choices();
    const QString largest = sizes.takeLast();
    return sizes.join(QStringLiteral(", ")) + last_separator + largest;
}

std::vector<DocumentedOption> documented_options() {
    std::vector<DocumentedOption> documented;
    // Every declaration is listed, --help and --version included, each with its flags, its value's
    // name or an empty string for a switch, and its help.
    for (const OptionDeclaration& option : option_declarations()) {
        documented.push_back({option.flags(),
                              option.takes_value() ? QString::fromLatin1(option.value) : QString(),
                              option.help()});
    }
    return documented;
}

std::vector<DescriptionParagraph> description() {
    const FileFormat& default_format = file_format(DEFAULT_FORMAT);
    // Each inner list is one DescriptionParagraph; a sentence with a second value of true is
    // man_page_only, so --help leaves it out. Extensions, format names and exit statuses are
    // filled in from their declarations, so the sentences follow them.
    return {
        {
            {QStringLiteral("The first form loads <INPUT> as the editor loads a picture, runs the "
                            "steps in order and writes <OUTPUT>, replacing it.")},
            {QStringLiteral("<OUTPUT> is refused when it is the input itself (also through a "
                            "link), an existing file that is not a regular file, or in a folder "
                            "that cannot be written.")},
            {QStringLiteral("An <INPUT> of `-` is read from standard input and an <OUTPUT> of `-` "
                            "is written to standard output (`./-` names a file called -).")},
            {QStringLiteral("Without `--format` the format is the one <OUTPUT>'s extension names: "
                            "%1, or .ico (with `--icon-size`); any other extension is refused "
                            "with the list of formats, and an <OUTPUT> without an extension, or "
                            "`-`, is a %2.")
                 .arg(file_extensions_text(), default_format.display_name())},
            {QStringLiteral("Ctrl+C stops the run: a cut-out in progress is stopped and the "
                            "picture is abandoned before its next step; nothing is then written "
                            "and the exit status is %1.")
                 .arg(EXIT_INTERRUPTED)},
            {QStringLiteral("An <INPUT> that cannot be opened is named.")},
        },
        {
            {QStringLiteral("The second form does the same for every <INPUT>.")},
            {QStringLiteral("An <INPUT> may be a folder: it stands for the pictures directly "
                            "inside it (not its sub-folders), in name order; hidden files (the "
                            "tool's own temporary files among them) are left out without a word, "
                            "other files that are not pictures and special files (FIFOs, "
                            "sockets, devices, never opened) are skipped with a note, a file that "
                            "cannot be opened (no permission, a link to nothing, a loop of links) "
                            "is reported as failed with the reason, and so is a file whose name "
                            "is not valid UTF-8 (it cannot be opened by that name; rename it).")},
            {QStringLiteral("Each result is written to <DIR>/<stem>.<ext>, the input's name "
                            "without its last extension and the format's extension (%1); <DIR> "
                            "is created if missing, and a <DIR> in which no file can be created "
                            "is refused before the first picture.")
                 .arg(format_names().join(QStringLiteral(", ")))},
            {QStringLiteral("An existing output file is replaced only with `--overwrite`, also "
                            "one another run wrote there while the picture was processed (the "
                            "picture then fails: <DIR>/<NAME> already exists).")},
            {QStringLiteral("Before any picture is read the command line is checked: unknown "
                            "options or steps, step values out of range, a missing `--out-dir` "
                            "or `--step`, two inputs that would write the same output, an output "
                            "that is one of the inputs, and an argument that is not valid UTF-8 "
                            "are refused."),
             true},
            {QStringLiteral("A picture that fails is reported as <INPUT>: <message> and the run "
                            "goes on; one summary line ends the run.")},
            {QStringLiteral("Pictures are processed one at a time; when a step cuts out the "
                            "subject, the segmentation network is loaded once, beside the reading "
                            "of the first picture."),
             true},
            {QStringLiteral("On a terminal one progress line is updated in place."), true},
            {QStringLiteral("Ctrl+C stops after the picture in progress is written or abandoned "
                            "and prints the summary.")},
        },
        {
            {QStringLiteral("Pictures with an embedded colour profile are converted to sRGB as "
                            "they are loaded, as the editor does; the output is sRGB."),
             true},
        },
        {
            {QStringLiteral("Every file is written beside its name and renamed over it: a failure "
                            "or an interrupt never leaves a partial file and never damages the "
                            "file that was there.")},
            {QStringLiteral("SIGTERM and SIGHUP stop both forms as Ctrl+C does and also abandon "
                            "a write in progress (its temporary file is removed); the exit status "
                            "is then %1 or %2.")
                 .arg(EXIT_TERMINATED)
                 .arg(EXIT_HUNG_UP)},
        },
    };
}

QString rendered(const QString& marked, const MarkupStyle& style) {
    // The first alternative captures a placeholder's name in group 1, the second a literal in
    // group 2; both need at least one character, so an empty group 1 always means the backquoted
    // alternative matched.
    static const QRegularExpression markup(QStringLiteral("<([^<>]+)>|`([^`]+)`"));
    QString out;
    qsizetype at = 0;
    for (auto it = markup.globalMatch(marked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // at is where the previous match ended, so this is the unmarked run before the current
        // match; e.g. "An <INPUT> of `-`" gives text("An "), placeholder("INPUT"), text(" of "),
        // literal("-") and finally text("").
        out += style.text(marked.mid(at, match.capturedStart() - at));
        out += match.captured(1).isEmpty() ? style.literal(match.captured(2))
                                           : style.placeholder(match.captured(1));
        at = match.capturedEnd();
    }
    // The text after the last match, possibly empty, is always passed through style.text as well.
    return out + style.text(marked.mid(at));
}

QString plain_text(const QString& marked) {
    static const MarkupStyle PLAIN{
        [](const QString& text) { return text; },
        [](const QString& name) { return name == name.toUpper() ? name : '<' + name + '>'; },
        [](const QString& literal) { return literal; }};
    return rendered(marked, PLAIN);
}

std::vector<DocumentedStep> documented_steps() {
    std::vector<DocumentedStep> documented;
    for (const auto& [name, step] : steps()) {
        // No value syntax gives the name alone, an optional value gives name[=syntax], and a
        // required one name=syntax, e.g. "resize" with "WxH" becomes "resize=WxH".
        const QString form = step.value_syntax.isEmpty() ? name
                             : step.value_optional       ? name + "[=" + step.value_syntax + ']'
                                                         : name + '=' + step.value_syntax;
        documented.push_back({form, step.help});
    }
    return documented;
}

std::vector<DocumentedEntry> exit_statuses() {
    std::vector<DocumentedEntry> documented;
    // One entry per row of EXIT_STATUSES, in the table's order, with the meaning read as UTF-8.
    for (const ExitStatusDeclaration& status : EXIT_STATUSES) {
        documented.push_back({QString::number(status.code), QString::fromUtf8(status.meaning)});
    }
    return documented;
}

std::vector<DocumentedEntry> environment_variables() {
    // A single entry: the variable that names the model file, and the file used beside the program
    // when it is unset.
    return {{QString::fromLatin1(SEGMENTATION_MODEL_ENV),
             QStringLiteral("the prepared segmentation model for the background steps (default: "
                            "%1 beside the program)")
                 .arg(QString::fromLatin1(SEGMENTATION_MODEL_FILE))}};
}

QStringList examples() {
    // Fixed strings, not built from the declarations, so a renamed option, step or short flag must
    // be changed here by hand.
    return {
        QStringLiteral("vexlora-batch photo.jpg small.png resize=1080x1080"),
        QStringLiteral("cat photo.jpg | vexlora-batch - - denoise > clean.png"),
        QStringLiteral(
            "vexlora-batch --format jpeg -o post -s auto-enhance -s resize=1080x1080 holiday/"),
        QStringLiteral("vexlora-batch -o cut-outs -s remove-background shop/*.jpg"),
    };
}

}  // namespace vexlora::batch
