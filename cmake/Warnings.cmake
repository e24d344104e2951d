add_library(vexlora_warnings INTERFACE)
target_compile_options(vexlora_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(vexlora_sanitizers INTERFACE)
if(VEXLORA_SANITIZE)
  target_compile_options(vexlora_sanitizers INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(vexlora_sanitizers INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
