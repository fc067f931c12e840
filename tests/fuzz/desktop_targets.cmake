# libFuzzer targets for the desktop services' parsers: the stored permission file and a server's
# suggested download name. Built only by Clang with fuzzing asked for.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ORVEX_FUZZ)
  foreach(target site_permissions download_name)
    add_executable(${target}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp)
    target_compile_options(${target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target}_fuzz PRIVATE orvex_host_core)
  endforeach()
endif()
