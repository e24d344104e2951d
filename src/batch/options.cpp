/*
 * Holds the one table of vexlora-batch's options and the lookup that parses arguments against it.
 * Each entry's help is a captureless lambda stored as a function pointer. Its text is built only
 * when called, from the format registry and the documentation helpers, so lists of formats, icon
 * sizes and quality ranges come from them. find_option returns pointers into the static table,
 * which stay valid for the whole run.
 */
#include "batch/options.h"

#include "batch/documentation.h"
#include "batch/registry.h"
#include "imaging/codecs/file_formats.h"

namespace vexlora::batch {
namespace {

// "PNG with all four channels": what the folder form writes without --format.
QString default_output_text() {
    // file_format is looked up by DEFAULT_FORMAT; a format that keeps alpha gets "with all four
    // channels" appended to its display name.
    const FileFormat& format = file_format(DEFAULT_FORMAT);
    return format.keeps_alpha ? format.display_name() + QStringLiteral(" with all four channels")
                              : format.display_name();
}

// What each of them makes of it, and of no --quality.
QString quality_notes() {
    QStringList notes;
    for (const FileFormat& format : file_formats()) {
        // Only formats that can encode at a quality have a note, the same formats --quality
        // applies to.
        if (format.encode_at_quality != nullptr) {
            notes << format.quality_note;
        }
    }
    return notes.join(QStringLiteral("; "));
}

}  // namespace

QString OptionDeclaration::flags() const {
    const QString long_name = QString::fromLatin1(name);
    // "-o, --out-dir" when there is a short name, otherwise the long name alone.
    return short_name == nullptr
               ? long_name
               : QString::fromLatin1(short_name) + QStringLiteral(", ") + long_name;
}

const std::vector<OptionDeclaration>& option_declarations() {
    // Fields in order: id, long name, short name, placeholder (nullptr for a switch), whether
    // giving it selects the folder form, and help. A function-local static is built on first use,
    // and the vector's order is the order --help prints.
    static const std::vector<OptionDeclaration> options = {
        {OptionId::Format, "--format", nullptr, "F", false,
         [] {
             // The two-string arg fills %1 with the format list and %2 with the default output
             // text.
             return QStringLiteral(
                        "write the output in format F: %1. Without it the single-file "
                        "form takes the format from OUTPUT's extension, and the folder "
                        "form writes %2, as the editor saves it")
                 .arg(output_format_list(), default_output_text());
         }},
        {OptionId::IconSize, "--icon-size", nullptr, "N", false,
         [] {
             return QStringLiteral("the icon's size for --format ico: %1")
                 .arg(listed_icon_sizes(QStringLiteral(" or ")));
         }},
        {OptionId::Quality, "--quality", nullptr, "Q", false,
         [] {
             // The two numeric args fill %1 and %2. The final two-string arg then fills the lowest
             // markers left, %3 with the format names and %4 with the notes.
             return QStringLiteral("the quality, %1 to %2, for --format %3 (%4)")
                 .arg(MIN_QUALITY)
                 .arg(MAX_QUALITY)
                 .arg(quality_format_names().join(QStringLiteral(" or ")), quality_notes());
         }},
        {OptionId::StripMetadata, "--strip-metadata", nullptr, nullptr, false,
         [] {
             return QStringLiteral(
                 "write none of the input's photo information (EXIF, XMP, IPTC); without it "
                 "a JPEG, PNG or WebP output carries it, corrected for the edit");
         }},
        {OptionId::StripLocation, "--strip-location", nullptr, nullptr, false,
         [] {
             return QStringLiteral(
                 "leave out only the GPS location of the photo information, keeping the rest");
         }},
        {OptionId::Time, "--time", nullptr, nullptr, false,
         [] {
             return QStringLiteral(
                 "print each step and its computation time in ms to standard "
                 "error (the folder form prints: <input file name> <step> <ms>)");
         }},
        {OptionId::OutDir, "--out-dir", "-o", "DIR", true,
         [] { return QStringLiteral("the folder form's output folder"); }},
        {OptionId::Step, "--step", "-s", "STEP", true,
         [] {
             return QStringLiteral("a step of the folder form; repeat it for more, run in order");
         }},
        {OptionId::Overwrite, "--overwrite", nullptr, nullptr, true,
         [] { return QStringLiteral("let the folder form replace existing output files"); }},
        {OptionId::Version, "--version", nullptr, nullptr, false,
         [] { return QStringLiteral("print the version and exit"); }},
        {OptionId::Help, "--help", "-h", nullptr, false,
         [] { return QStringLiteral("print the usage, the options and the steps, and exit"); }},
    };
    return options;
}

const OptionDeclaration* find_option(const QString& argument) {
    // Only exact matches count, so an argument such as "--format=png" names no option.
    for (const OptionDeclaration& option : option_declarations()) {
        if (argument == QLatin1String(option.name) ||
            (option.short_name != nullptr && argument == QLatin1String(option.short_name))) {
            return &option;
        }
    }
    // nullptr for any argument that names no option.
    return nullptr;
}

}  // namespace vexlora::batch
