// vexlora-prepare-model INPUT OUTPUT: converts the published half-precision segmentation network
// into the float, topologically ordered form that ONNX Runtime runs fastest here (run by
// scripts/fetch-model).

#include <exception>
#include <iostream>

#include "setup/model_preparation.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: vexlora-prepare-model INPUT.onnx OUTPUT.onnx\n";
        return 2;
    }
    try {
        vexlora::prepare_model_file(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "vexlora-prepare-model: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
