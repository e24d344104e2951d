// Writes the source of batch/fixed_texts.h's texts to the path given; the build runs it.

#include <QByteArray>
#include <QString>
#include <QTextStream>
#include <exception>

#include "batch/command_line.h"
#include "core/file_write.h"

namespace {

// The bytes as a character array, so no text of theirs can end a literal early.
QByteArray array_definition(const char* name, const QByteArray& bytes) {
    QByteArray source = "extern const char " + QByteArray(name) + "[] = {";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        source += (i % 12 == 0 ? "\n    " : " ") + QByteArray("'\\x") +
                  QByteArray::number(int(uchar(bytes[i])), 16).rightJustified(2, '0') + "',";
    }
    return source + "\n    0};\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        QTextStream(stderr) << "usage: vexlora-batch-texts OUTPUT.cpp\n";
        return 2;
    }
    using namespace vexlora::batch;
    const QByteArray source =
        "// Made by vexlora-batch-texts from the tool's declarations; not to be edited.\n"
        "#include \"batch/fixed_texts.h\"\n\nnamespace vexlora::batch {\n\n" +
        array_definition("HELP_OUTPUT", help_text().toUtf8()) + '\n' +
        array_definition("VERSION_OUTPUT", (version_text() + '\n').toUtf8()) +
        "\n}  // namespace vexlora::batch\n";
    try {
        vexlora::write_file_atomically(QString::fromLocal8Bit(argv[1]), source);
    } catch (const std::exception& error) {
        QTextStream(stderr) << "vexlora-batch-texts: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
