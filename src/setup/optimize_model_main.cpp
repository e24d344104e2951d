// vexlora-optimize-model MODEL: saves the graph of the prepared segmentation network optimised
// by ONNX Runtime beside it (MODEL → *.optimized.onnx), so the program loads it in about half
// the time (run by scripts/fetch-model).

#include <QCoreApplication>
#include <exception>
#include <iostream>

#include "setup/optimized_model.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: vexlora-optimize-model MODEL.onnx\n";
        return 2;
    }
    try {
        vexlora::write_optimized_model(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << "vexlora-optimize-model: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
