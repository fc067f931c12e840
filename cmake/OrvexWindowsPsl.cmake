# libpsl for the cross build. Debian ships no mingw build of it, so its source package is
# compiled with the cross compiler, with the public suffix list built in from the same file
# Debian's own libpsl is made from (the publicsuffix package). Without the IDNA libraries: the
# names it is asked about are the engines' ASCII forms. Windows keeps no copy of the list of its
# own, so the built-in one is what psl_latest gives there.
include(${CMAKE_CURRENT_LIST_DIR}/OrvexDebianSource.cmake)

orvex_fetch_debian_source(libpsl libpsl-dev psl_src)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ORVEX_PSL_LIST /usr/share/publicsuffix/public_suffix_list.dat)
if(NOT EXISTS "${ORVEX_PSL_LIST}")
  message(FATAL_ERROR "${ORVEX_PSL_LIST} is missing (run scripts/install-deps)")
endif()

set(psl_generated "${CMAKE_BINARY_DIR}/_deps/libpsl/generated")
file(READ "${psl_src}/version.txt" psl_version)
string(STRIP "${psl_version}" psl_version)
string(REPLACE "." ";" psl_parts "${psl_version}")
list(GET psl_parts 0 LIBPSL_VERSION_MAJOR)
list(GET psl_parts 1 LIBPSL_VERSION_MINOR)
list(GET psl_parts 2 LIBPSL_VERSION_PATCH)
set(LIBPSL_VERSION "${psl_version}")
math(EXPR LIBPSL_VERSION_NUMBER
     "(${LIBPSL_VERSION_MAJOR} << 16) | (${LIBPSL_VERSION_MINOR} << 8) | ${LIBPSL_VERSION_PATCH}"
     OUTPUT_FORMAT HEXADECIMAL)
configure_file("${psl_src}/include/libpsl.h.in" "${psl_generated}/libpsl.h" @ONLY)

add_custom_command(
  OUTPUT "${psl_generated}/suffixes_dafsa.h"
  COMMAND Python3::Interpreter "${psl_src}/src/psl-make-dafsa" --output-format=cxx+
          "${ORVEX_PSL_LIST}" "${psl_generated}/suffixes_dafsa.h"
  DEPENDS "${psl_src}/src/psl-make-dafsa" "${ORVEX_PSL_LIST}"
  COMMENT "Building the public suffix list into libpsl")

# Third-party code: built with its own defaults, outside the project's warning flags.
add_library(psl STATIC "${psl_src}/src/psl.c" "${psl_src}/src/lookup_string_in_fixed_set.c"
                       "${psl_generated}/suffixes_dafsa.h")
target_include_directories(psl PRIVATE "${psl_generated}")
target_include_directories(psl SYSTEM PUBLIC "${psl_generated}")
target_compile_definitions(psl PRIVATE ENABLE_BUILTIN BUILDING_PSL
                                       PACKAGE_VERSION="${psl_version}")
target_compile_definitions(psl PUBLIC PSL_STATIC)
target_link_libraries(psl PUBLIC ws2_32)

# Under the name the native build gets from pkg-config.
add_library(PkgConfig::PSL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::PSL PROPERTIES INTERFACE_LINK_LIBRARIES psl)
