// vexlora-optimize-model MODEL: saves the graph of the prepared segmentation network optimised
// by ONNX Runtime beside it (MODEL → *.optimized.onnx, with the checksums it was made from), so
// the program loads it in about half the time (run by scripts/fetch-model).
// vexlora-optimize-model --check MODEL: exits 0 when that graph is there and matches MODEL and
// its own recorded checksum, 1 when it must be made again.

#include <QCoreApplication>
#include <cstring>
#include <exception>
#include <iostream>

#include "segmentation/optimized_graph_record.h"
#include "setup/optimized_model.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::cerr << "usage: vexlora-optimize-model [--check] MODEL.onnx\n";
        return 2;
    }
    const QString model = QString::fromLocal8Bit(argv[argc - 1]);
    if (check) {
        return vexlora::optimized_graph_matches(model, vexlora::GraphCheck::Full) ? 0 : 1;
    }
    try {
        vexlora::write_optimized_model(model);
    } catch (const std::exception& error) {
        std::cerr << "vexlora-optimize-model: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
