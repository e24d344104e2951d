/*
 * Builds the vexlora-batch(1) page in roff from the documentation declarations: synopsis,
 * description, options, steps, exit statuses, environment and examples, in that order. Every piece
 * of text passes through roff_escaped, directly or through roff_inline, before it is wrapped in
 * font escapes. \fB or \fI opens a font and \fR returns to roman. Description sentences carry
 * their own markup, which rendered turns into roff through a MarkupStyle built from these same
 * helpers.
 */
#include "batch/manual.h"

#include <QRegularExpression>
#include <QTextStream>

#include "batch/documentation.h"

namespace vexlora::batch {
namespace {

// Escaped text within a line: a dot or quote there is no request, so it needs no guard.
QString roff_inline(const QString& text) {
    // The added space means the text never starts with a dot or quote, so no \& guard is added,
    // and mid(1) drops the space again: ".png" stays ".png".
    return roff_escaped(' ' + text).mid(1);
}

QString bold(const QString& text) {
    return QStringLiteral("\\fB") + roff_inline(text) + QStringLiteral("\\fR");
}

QString italic(const QString& text) {
    return QStringLiteral("\\fI") + roff_inline(text) + QStringLiteral("\\fR");
}

// A synopsis word: the program and options in bold, placeholders (upper case) in italics,
// brackets and ellipses plain.
QString styled_word(const QString& word) {
    // Splits off leading opening brackets and trailing closing brackets. The lazy middle group is
    // the word itself: "[-o" gives "[", "-o", "", and "DIR]" gives "", "DIR", "]".
    static const QRegularExpression parts(QStringLiteral("^([\\[]*)(.*?)([\\]]*)$"));
    const QRegularExpressionMatch match = parts.match(word);
    const QString core = match.captured(2);
    QString styled;
    if (core.startsWith('-') || core == QStringLiteral("vexlora-batch")) {
        styled = bold(core);
    } else if (!core.isEmpty() && core == core.toUpper() && core.at(0).isLetter()) {
        styled = italic(core);
    } else {
        // Anything else, such as a separator, is only escaped.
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
    // The split matches the ", " that OptionDeclaration::flags joins with, so "-o, --out-dir"
    // yields two bold flags.
    for (const QString& flag : option.flags.split(QStringLiteral(", "))) {
        flags << bold(flag);
    }
    QString tag = flags.join(QStringLiteral(", "));
    // A switch has no placeholder and gets none.
    if (!option.value.isEmpty()) {
        tag += ' ' + italic(option.value);
    }
    return tag;
}

// A description sentence's markup in roff: placeholders in italics, options and literals in bold.
QString roff_text(const QString& marked) {
    // roff_inline styles the plain text, and italic and bold style the marked parts. None of them
    // guards a leading dot, which is why description_roff guards whole lines.
    static const MarkupStyle ROFF{roff_inline, italic, bold};
    return rendered(marked, ROFF);
}

QString description_roff() {
    QStringList paragraphs;
    for (const DescriptionParagraph& paragraph : description()) {
        QStringList sentences;
        for (const DescriptionSentence& sentence : paragraph) {
            sentences << roff_text(sentence.text);
        }
        const QString line = sentences.join(' ');
        // Sentences are escaped without the guard, so a joined line that begins with a dot or
        // quote would be read as a request; \& makes it text.
        const bool guard = line.startsWith('.') || line.startsWith('\'');  // not a request
        paragraphs << (guard ? QStringLiteral("\\&") : QString()) + line + '\n';
    }
    // Each paragraph already ends in a newline, so every .PP starts its own line.
    return paragraphs.join(QStringLiteral(".PP\n"));
}

}  // namespace

// Backslashes are escaped before hyphens; in the other order the backslash of each \- would itself
// become \e.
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
    // VEXLORA_VERSION is joined by literal concatenation, so it must expand to a string literal.
    out << ".TH VEXLORA\\-BATCH 1 \"\" \"Vexlora " VEXLORA_VERSION "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << "vexlora\\-batch \\- apply the Vexlora photo editor's edits to pictures from the "
           "command line\n"
        << ".SH SYNOPSIS\n";
    const QStringList forms = usage_forms();
    for (int i = 0; i < forms.size(); ++i) {
        // .br before every form but the first puts each usage form on its own line.
        out << (i > 0 ? ".br\n" : "") << styled_synopsis(forms.at(i)) << '\n';
    }
    out << ".SH DESCRIPTION\n" << description_roff();
    out << ".SH OPTIONS\n";
    for (const DocumentedOption& option : documented_options()) {
        // .TP takes the next line as the hanging tag and the line after it as the indented body.
        out << ".TP\n" << option_tag(option) << '\n' << roff_escaped(option.text) << '\n';
    }
    out << ".SH STEPS\n";
    for (const DocumentedStep& step : documented_steps()) {
        out << ".TP\n" << bold(step.form) << '\n' << roff_escaped(step.text) << '\n';
    }
    // The section name holds a space, so it is quoted to stay one argument.
    out << ".SH \"EXIT STATUS\"\n";
    for (const DocumentedEntry& status : exit_statuses()) {
        out << ".TP\n" << bold(status.name) << '\n' << roff_escaped(status.text) << '\n';
    }
    out << ".SH ENVIRONMENT\n";
    for (const DocumentedEntry& variable : environment_variables()) {
        out << ".TP\n" << bold(variable.name) << '\n' << roff_escaped(variable.text) << '\n';
    }
    // .nf keeps each example line as written, without filling; .fi restores filling.
    out << ".SH EXAMPLES\n.nf\n";
    for (const QString& example : examples()) {
        out << roff_escaped(example) << '\n';
    }
    out << ".fi\n";
    return page;
}

}  // namespace vexlora::batch
