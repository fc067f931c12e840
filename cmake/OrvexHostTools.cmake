# A native build of the generators for a cross build that was not pointed at one.
#
# The generators of tools/ (and the reader of the built .exe in tests/win) must run on the build
# machine, so the cross build cannot compile them itself. Instead it drives a second, native
# build of this same source tree in <build>/host, configured and built as a step of the cross
# build: `cmake --preset win64 && cmake --build --preset win64` then works on a fresh clone. The
# step runs on every build; the native build's own dependency checks keep it cheap, and a tool
# that did not change keeps its time stamp, so nothing it generated is redone.
#
# Sets ORVEX_HOST_TOOLS_DIR, ORVEX_HOST_TESTS_DIR and ORVEX_HOST_TOOLS_TARGET for the caller.
include(ExternalProject)

set(ORVEX_HOST_BUILD_DIR "${CMAKE_BINARY_DIR}/host")
# The generators the cross build runs. Listed so that Ninja knows which step makes them; a
# generator missing here is reported by orvex_tool_depends.
set(ORVEX_HOST_TOOLS orvex_embed_text orvex_gen_assets orvex_gen_policy orvex_gen_window_icon)

set(byproducts "${ORVEX_HOST_BUILD_DIR}/tests/win/orvex_exe_resources_test")
foreach(tool IN LISTS ORVEX_HOST_TOOLS)
  list(APPEND byproducts "${ORVEX_HOST_BUILD_DIR}/tools/${tool}")
endforeach()

# The toolchain file is not passed on: the inner build uses the machine's own compilers. Debug
# like the dev preset: these programs are small, and unoptimised builds compile fastest.
ExternalProject_Add(orvex_host_tools
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${ORVEX_HOST_BUILD_DIR}"
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  CMAKE_CACHE_ARGS
    -DCMAKE_BUILD_TYPE:STRING=Debug
    -DORVEX_BUILD_BENCHMARKS:BOOL=OFF
    -DORVEX_START_URL:STRING=${ORVEX_START_URL}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
                --target ${ORVEX_HOST_TOOLS} orvex_exe_resources_test
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${byproducts}
  INSTALL_COMMAND "")

set(ORVEX_HOST_TOOLS_DIR "${ORVEX_HOST_BUILD_DIR}/tools")
set(ORVEX_HOST_TESTS_DIR "${ORVEX_HOST_BUILD_DIR}/tests/win")
set(ORVEX_HOST_TOOLS_TARGET orvex_host_tools)
