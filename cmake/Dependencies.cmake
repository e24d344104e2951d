find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Concurrent Test)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
# ISA-L's igzip deflates the PNG files we write, on every core (imaging/codecs/png.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
# libwebp writes WebP files, so that lossless and the quality are exactly what is asked
# (imaging/codecs/webp.cpp).
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
# exiv2 reads and writes the photo's own information (imaging/codecs/photo_metadata.cpp).
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
# HEIC/HEIF and AVIF pictures (with libde265, dav1d and aom behind it), and JPEG XL ones.
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(JXL REQUIRED IMPORTED_TARGET libjxl libjxl_threads)
# TurboJPEG decodes JPEG straight into the working image and encodes from it
# (imaging/codecs/jpeg_turbo.cpp).
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# Debian ships OpenCV's modules without its CMake package unless the full
# libopencv-dev is installed, so the three modules we use are found by hand.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc)
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(opencv::${module} UNKNOWN IMPORTED)
  set_target_properties(opencv::${module} PROPERTIES
    IMPORTED_LOCATION ${OPENCV_${module}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR})
endforeach()

# Eigen's sparse solvers decide the cut-out's unsure regions (segmentation/closed_form_matting.h);
# header-only.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)

# ONNX Runtime 1.21 runs the segmentation network. The program includes its headers and loads the
# library at run time (a missing library is then a reportable failure, not a program that cannot
# start), by soname through its run path. Headers and library: the system's package where the
# distribution ships it; otherwise the copy scripts/fetch-onnxruntime put in the cache folder
# (the Makefile runs it before configuring), whose library is copied beside the programs.
set(VEXLORA_ONNXRUNTIME_VERSION 1.21.0)
add_library(vexlora_onnxruntime_headers INTERFACE)
# The API table is set from the loaded library, never from a link-time symbol.
target_compile_definitions(vexlora_onnxruntime_headers INTERFACE ORT_API_MANUAL_INIT)
set(VEXLORA_BUNDLED_ONNXRUNTIME "")
find_package(onnxruntime ${VEXLORA_ONNXRUNTIME_VERSION} CONFIG QUIET)
if(onnxruntime_FOUND)
  get_target_property(ort_includes onnxruntime::onnxruntime INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(vexlora_onnxruntime_headers SYSTEM INTERFACE ${ort_includes})
else()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(ORT_PC QUIET libonnxruntime>=${VEXLORA_ONNXRUNTIME_VERSION})
  endif()
endif()
if(onnxruntime_FOUND)
elseif(ORT_PC_FOUND)
  target_include_directories(vexlora_onnxruntime_headers SYSTEM INTERFACE ${ORT_PC_INCLUDE_DIRS})
else()
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(vexlora_cache "$ENV{XDG_CACHE_HOME}/vexlora")
  elseif(DEFINED ENV{HOME})
    set(vexlora_cache "$ENV{HOME}/.cache/vexlora")
  else()
    set(vexlora_cache "/tmp/.cache/vexlora")
  endif()
  set(VEXLORA_ONNXRUNTIME_ROOT "${vexlora_cache}/onnxruntime-${VEXLORA_ONNXRUNTIME_VERSION}"
      CACHE PATH "ONNX Runtime set up by scripts/fetch-onnxruntime")
  set(ort_library "${VEXLORA_ONNXRUNTIME_ROOT}/lib/libonnxruntime.so.${VEXLORA_ONNXRUNTIME_VERSION}")
  if(NOT EXISTS "${VEXLORA_ONNXRUNTIME_ROOT}/include/onnxruntime/onnxruntime_cxx_api.h"
     OR NOT EXISTS "${ort_library}")
    message(FATAL_ERROR "ONNX Runtime ${VEXLORA_ONNXRUNTIME_VERSION} is not set up in "
                        "${VEXLORA_ONNXRUNTIME_ROOT}: run scripts/fetch-onnxruntime (make build does)")
  endif()
  target_include_directories(vexlora_onnxruntime_headers SYSTEM INTERFACE
                             "${VEXLORA_ONNXRUNTIME_ROOT}/include/onnxruntime")
  set(bin_dir "${CMAKE_BINARY_DIR}/bin")
  file(COPY "${ort_library}" DESTINATION "${bin_dir}")
  file(CREATE_LINK "libonnxruntime.so.${VEXLORA_ONNXRUNTIME_VERSION}"
       "${bin_dir}/libonnxruntime.so.1" SYMBOLIC)
  set(VEXLORA_BUNDLED_ONNXRUNTIME
      "${bin_dir}/libonnxruntime.so.${VEXLORA_ONNXRUNTIME_VERSION};${bin_dir}/libonnxruntime.so.1")
endif()
# The library's size and SHA-256 as the set-up pins them, from the set-up script itself: a
# library found beside a program is checked against them before it is loaded.
set(ort_fetch_script "${PROJECT_SOURCE_DIR}/scripts/fetch-onnxruntime")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ort_fetch_script}")
file(STRINGS "${ort_fetch_script}" ort_pins REGEX "^LIBRARY_(SHA256|SIZE)=\"[0-9a-f]+\"$")
foreach(pin IN LISTS ort_pins)
  string(REGEX MATCH "^LIBRARY_([A-Z0-9]+)=\"([0-9a-f]+)\"$" ignored "${pin}")
  set(VEXLORA_ONNXRUNTIME_LIBRARY_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT VEXLORA_ONNXRUNTIME_LIBRARY_SHA256 OR NOT VEXLORA_ONNXRUNTIME_LIBRARY_SIZE)
  message(FATAL_ERROR "${ort_fetch_script} pins no LIBRARY_SHA256 and LIBRARY_SIZE")
endif()
configure_file("${PROJECT_SOURCE_DIR}/src/segmentation/onnx_runtime_pins.h.in"
               "${CMAKE_BINARY_DIR}/generated/segmentation/onnx_runtime_pins.h" @ONLY)

# Programs look beside themselves first, in the build tree and installed (lib/vexlora) alike.
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

if(VEXLORA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VEXLORA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
