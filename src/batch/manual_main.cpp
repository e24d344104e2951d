// Writes the man page vexlora-batch(1) to the path given; the build runs it, so the installed
// page lists what the program it ships with declares.

#include <QString>
#include <QTextStream>
#include <exception>

#include "batch/manual.h"
#include "core/file_write.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        QTextStream(stderr) << "usage: vexlora-batch-manual OUTPUT.1\n";
        return 2;
    }
    try {
        vexlora::write_file_atomically(QString::fromLocal8Bit(argv[1]),
                                       vexlora::batch::man_page().toUtf8());
    } catch (const std::exception& error) {
        QTextStream(stderr) << "vexlora-batch-manual: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
