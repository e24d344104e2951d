find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Concurrent Test)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

# Debian ships OpenCV's modules without its CMake package unless the full
# libopencv-dev is installed, so the three modules we use are found by hand.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc dnn)
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(opencv::${module} UNKNOWN IMPORTED)
  set_target_properties(opencv::${module} PROPERTIES
    IMPORTED_LOCATION ${OPENCV_${module}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR})
endforeach()

if(VEXLORA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VEXLORA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
