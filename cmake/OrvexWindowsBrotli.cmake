# Brotli's decoder for the cross build. Debian ships no mingw build of it, so the decoder's C
# files of its source package are compiled with the cross compiler.
include(${CMAKE_CURRENT_LIST_DIR}/OrvexDebianSource.cmake)

# The same source version as the machine's own libbrotli, so both builds decode alike.
orvex_fetch_debian_source(brotli libbrotli-dev brotli_src)
file(GLOB brotli_common_sources "${brotli_src}/c/common/*.c")
file(GLOB brotli_dec_sources "${brotli_src}/c/dec/*.c")
# Third-party code: built with its own defaults, outside the project's warning flags.
add_library(brotlidec STATIC ${brotli_common_sources} ${brotli_dec_sources})
target_include_directories(brotlidec SYSTEM PUBLIC "${brotli_src}/c/include")
