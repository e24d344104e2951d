#include "batch/manual.h"

#include <QRegularExpression>
#include <QTextStream>

#include "batch/documentation.h"

namespace vexlora::batch {
namespace {

QString bold(const QString& text) {
    return QStringLiteral("\\fB") + roff_escaped(text) + QStringLiteral("\\fR");
}

QString italic(const QString& text) {
    return QStringLiteral("\\fI") + roff_escaped(text) + QStringLiteral("\\fR");
}

// A synopsis word: the program and options in bold, placeholders (upper case) in italics,
// brackets and ellipses plain.
QString styled_word(const QString& word) {
    static const QRegularExpression parts(QStringLiteral("^([\\[]*)(.*?)([\\]]*)$"));
    const QRegularExpressionMatch match = parts.match(word);
    const QString core = match.captured(2);
    QString styled;
    if (core.startsWith('-') || core == QStringLiteral("vexlora-batch")) {
        styled = bold(core);
    } else if (!core.isEmpty() && core == core.toUpper() && core.at(0).isLetter()) {
        styled = italic(core);
    } else {
        styled = roff_escaped(core);
    }
    return match.captured(1) + styled + match.captured(3);
}

QString styled_synopsis(const QString& form) {
    QStringList words;
    for (const QString& word : form.split(' ', Qt::SkipEmptyParts)) {
        words << styled_word(word);
    }
    return words.join(' ');
}

// "-o, --out-dir" and "DIR" as \fB\-o\fR, \fB\-\-out\-dir\fR \fIDIR\fR.
QString option_tag(const DocumentedOption& option) {
    QStringList flags;
    for (const QString& flag : option.flags.split(QStringLiteral(", "))) {
        flags << bold(flag);
    }
    QString tag = flags.join(QStringLiteral(", "));
    if (!option.value.isEmpty()) {
        tag += ' ' + italic(option.value);
    }
    return tag;
}

const char* const DESCRIPTION =
    "The first form loads \\fIINPUT\\fR as the editor loads a picture, runs the steps in order "
    "and writes \\fIOUTPUT\\fR, replacing it. \\fIOUTPUT\\fR is refused when it is the input "
    "itself (also through a link), an existing file that is not a regular file, or in a folder "
    "that cannot be written. An \\fIINPUT\\fR of \\fB\\-\\fR is read from standard input and "
    "an \\fIOUTPUT\\fR of \\fB\\-\\fR is written to standard output (\\fB./\\-\\fR names a "
    "file called \\-). Without \\fB\\-\\-format\\fR the format is the one \\fIOUTPUT\\fR's "
    "extension names: .png, .jpg or .jpeg, .bmp, or .ico (with \\fB\\-\\-icon\\-size\\fR); any "
    "other extension is refused with the list of formats, and an \\fIOUTPUT\\fR without an "
    "extension, or \\fB\\-\\fR, is a PNG. Ctrl+C stops the run as in the second form: a cut-out "
    "in progress is stopped and the picture is abandoned before its next step; nothing is then "
    "written and the exit status is 130. An \\fIINPUT\\fR that cannot be opened is named.\n"
    ".PP\n"
    "The second form does the same for every \\fIINPUT\\fR. An \\fIINPUT\\fR may be a folder: it "
    "stands for the pictures directly inside it (not its sub\\-folders), in name order; hidden "
    "files (the tool's own temporary files among them) are left out without a word, other files "
    "that are not pictures and special files (FIFOs, sockets, devices, never opened) are skipped "
    "with a note, a file that cannot be opened (no permission, a link to nothing, a loop of "
    "links) is reported as failed with the reason, and so is a file whose name is not valid "
    "UTF\\-8 (it cannot be opened by that name; rename it). Each result is written to "
    "\\fIDIR\\fR/\\fIstem\\fR.\\fIext\\fR, the input's name "
    "without its last extension and the format's extension (%1); \\fIDIR\\fR is created if "
    "missing, and a \\fIDIR\\fR in which no file can be created is refused before the first "
    "picture. An existing "
    "output file is replaced only with \\fB\\-\\-overwrite\\fR, also one another run wrote there "
    "while the picture was processed (the picture then fails: \\fIDIR\\fR/\\fINAME\\fR already "
    "exists). Before any picture is read the "
    "command line is checked: unknown options or steps, step values out of range, a missing "
    "\\fB\\-\\-out\\-dir\\fR or \\fB\\-\\-step\\fR, two inputs that would write the same output, "
    "an "
    "output that is one of the inputs, and an argument that is not valid UTF\\-8 are refused. A "
    "picture that fails is reported as "
    "\\fIINPUT\\fR: \\fImessage\\fR and the run goes on; one summary line ends the run. Pictures "
    "are processed one at a time; when a step cuts out the subject, the segmentation network is "
    "loaded once, beside the reading of the first picture. "
    "On a terminal one progress line is updated in place.\n"
    ".PP\n"
    "Pictures with an embedded colour profile are converted to sRGB as they are loaded, as the "
    "editor does; the output is sRGB.\n"
    ".PP\n"
    "Every file is written beside its name and renamed over it: a failure or an interrupt "
    "never leaves a partial file and never damages the file that was there. Ctrl+C stops after "
    "the picture in progress is written or abandoned and prints the summary. SIGTERM and SIGHUP "
    "stop both forms the same way and also abandon a write in progress (its temporary file is "
    "removed); the exit status is then 143 or 129.\n";

}  // namespace

QString roff_escaped(const QString& text) {
    QString escaped = text;
    escaped.replace('\\', QStringLiteral("\\e"));
    escaped.replace('-', QStringLiteral("\\-"));
    if (escaped.startsWith('.') || escaped.startsWith('\'')) {
        escaped.prepend(QStringLiteral("\\&"));
    }
    return escaped;
}

QString man_page() {
    QString page;
    QTextStream out(&page);
    out << ".TH VEXLORA\\-BATCH 1 \"\" \"Vexlora " VEXLORA_VERSION "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << "vexlora\\-batch \\- apply the Vexlora photo editor's edits to pictures from the "
           "command line\n"
        << ".SH SYNOPSIS\n";
    const QStringList forms = usage_forms();
    for (int i = 0; i < forms.size(); ++i) {
        out << (i > 0 ? ".br\n" : "") << styled_synopsis(forms.at(i)) << '\n';
    }
    out << ".SH DESCRIPTION\n"
        << QString::fromLatin1(DESCRIPTION)
               .arg(roff_escaped(format_names().join(QStringLiteral(", "))));
    out << ".SH OPTIONS\n";
    for (const DocumentedOption& option : documented_options()) {
        out << ".TP\n" << option_tag(option) << '\n' << roff_escaped(option.text) << '\n';
    }
    out << ".SH STEPS\n";
    for (const DocumentedStep& step : documented_steps()) {
        out << ".TP\n" << bold(step.form) << '\n' << roff_escaped(step.text) << '\n';
    }
    out << ".SH \"EXIT STATUS\"\n";
    for (const DocumentedEntry& status : exit_statuses()) {
        out << ".TP\n" << bold(status.name) << '\n' << roff_escaped(status.text) << '\n';
    }
    out << ".SH ENVIRONMENT\n";
    for (const DocumentedEntry& variable : environment_variables()) {
        out << ".TP\n" << bold(variable.name) << '\n' << roff_escaped(variable.text) << '\n';
    }
    out << ".SH EXAMPLES\n.nf\n";
    for (const QString& example : examples()) {
        out << roff_escaped(example) << '\n';
    }
    out << ".fi\n";
    return page;
}

}  // namespace vexlora::batch
