add_library(vexlora_warnings INTERFACE)
target_compile_options(vexlora_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(vexlora_sanitizers INTERFACE)
if(VEXLORA_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets add the fuzzer's own main.
  # clang's undefined group includes float-cast-overflow.
  target_compile_options(vexlora_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(vexlora_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(VEXLORA_SANITIZE)
  target_compile_options(vexlora_sanitizers INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(vexlora_sanitizers INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
