#include "batch/documentation.h"

#include "batch/registry.h"
#include "segmentation/isnet_model.h"
#include "tools/export.h"

namespace vexlora::batch {

QStringList usage_forms() {
    return {QStringLiteral("vexlora-batch [--format F] [--icon-size N] [--time] INPUT OUTPUT "
                           "[STEP ...]"),
            QStringLiteral("vexlora-batch [--format F] [--icon-size N] [--time] [--overwrite] "
                           "--out-dir DIR --step STEP [--step STEP ...] INPUT ...")};
}

QStringList format_names() {
    QStringList names;
    for (const auto& [name, format] : output_formats()) {
        names << name;
    }
    return names;
}

QString listed_icon_sizes(const QString& last_separator) {
    QStringList sizes = ICONIFY.parameters[0].choices();
    const QString largest = sizes.takeLast();
    return sizes.join(QStringLiteral(", ")) + last_separator + largest;
}

std::vector<DocumentedOption> documented_options() {
    return {
        {QStringLiteral("--format"), QStringLiteral("F"),
         QStringLiteral("write the output in format F: %1. Without it the single-file form takes "
                        "the format from OUTPUT's extension, and the folder form writes PNG with "
                        "all four channels, as the editor saves it")
             .arg(output_format_list())},
        {QStringLiteral("--icon-size"), QStringLiteral("N"),
         QStringLiteral("the icon's size for --format ico: %1")
             .arg(listed_icon_sizes(QStringLiteral(" or ")))},
        {QStringLiteral("--time"), QString(),
         QStringLiteral("print each step and its computation time in ms to standard error (the "
                        "folder form prints: <input file name> <step> <ms>)")},
        {QStringLiteral("-o, --out-dir"), QStringLiteral("DIR"),
         QStringLiteral("the folder form's output folder")},
        {QStringLiteral("-s, --step"), QStringLiteral("STEP"),
         QStringLiteral("a step of the folder form; repeat it for more, run in order")},
        {QStringLiteral("--overwrite"), QString(),
         QStringLiteral("let the folder form replace existing output files")},
        {QStringLiteral("--version"), QString(), QStringLiteral("print the version and exit")},
        {QStringLiteral("-h, --help"), QString(),
         QStringLiteral("print the usage, the options and the steps, and exit")},
    };
}

std::vector<DocumentedStep> documented_steps() {
    std::vector<DocumentedStep> documented;
    for (const auto& [name, step] : steps()) {
        documented.push_back(
            {step.value_syntax.isEmpty() ? name : name + '=' + step.value_syntax, step.help});
    }
    return documented;
}

std::vector<DocumentedEntry> exit_statuses() {
    return {
        {QStringLiteral("0"), QStringLiteral("every picture was written")},
        {QStringLiteral("1"), QStringLiteral("a picture could not be read, processed or written")},
        {QStringLiteral("2"),
         QStringLiteral("the command line was refused; nothing was read or written")},
        {QStringLiteral("130"), QStringLiteral("interrupted by Ctrl+C")},
        {QStringLiteral("143"),
         QStringLiteral("stopped by SIGTERM (as timeout sends); a write in progress is abandoned")},
        {QStringLiteral("129"),
         QStringLiteral("stopped by SIGHUP (the terminal closed); a write in progress is "
                        "abandoned")},
    };
}

std::vector<DocumentedEntry> environment_variables() {
    return {{QString::fromLatin1(SEGMENTATION_MODEL_ENV),
             QStringLiteral("the prepared segmentation model for the background steps (default: "
                            "%1 beside the program)")
                 .arg(QString::fromLatin1(SEGMENTATION_MODEL_FILE))}};
}

QStringList examples() {
    return {
        QStringLiteral("vexlora-batch photo.jpg small.png resize=1080x1080"),
        QStringLiteral("cat photo.jpg | vexlora-batch - - denoise > clean.png"),
        QStringLiteral(
            "vexlora-batch --format jpeg -o post -s auto-enhance -s resize=1080x1080 holiday/"),
        QStringLiteral("vexlora-batch -o cut-outs -s remove-background shop/*.jpg"),
    };
}

}  // namespace vexlora::batch
