# Brotli's decoder for the cross build. Debian ships no mingw build of it, so its source
# package is fetched once into the build tree and the decoder's C files are compiled with the
# cross compiler. apt runs with a private configuration (its own source list, package lists and
# cache under the build tree) so that the machine's apt setup is left untouched.

set(ORVEX_BROTLI_ROOT "${CMAKE_BINARY_DIR}/_deps/brotli")

function(orvex_fetch_brotli_source out_dir)
  file(GLOB existing LIST_DIRECTORIES true "${ORVEX_BROTLI_ROOT}/src/brotli-*")
  list(FILTER existing EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(existing)
    list(GET existing 0 dir)
    set(${out_dir} "${dir}" PARENT_SCOPE)
    return()
  endif()

  set(apt "${ORVEX_BROTLI_ROOT}/apt")
  file(MAKE_DIRECTORY "${apt}/lists/partial" "${apt}/cache/archives/partial"
       "${apt}/sources.list.d" "${ORVEX_BROTLI_ROOT}/src")
  set(keyring /usr/share/keyrings/debian-archive-keyring.gpg)
  file(WRITE "${apt}/sources.list"
       "deb-src [signed-by=${keyring}] http://deb.debian.org/debian bookworm main\n"
       "deb-src [signed-by=${keyring}] http://deb.debian.org/debian bookworm-updates main\n"
       "deb-src [signed-by=${keyring}] http://deb.debian.org/debian-security bookworm-security main\n")
  file(WRITE "${apt}/apt.conf"
       "Dir::Etc::sourcelist \"${apt}/sources.list\";\n"
       "Dir::Etc::sourceparts \"${apt}/sources.list.d\";\n"
       "Dir::State::lists \"${apt}/lists\";\n"
       "Dir::Cache \"${apt}/cache\";\n"
       "APT::Get::Only-Source \"true\";\n")

  # The same source version as the machine's own libbrotli, so both builds decode alike.
  execute_process(
    COMMAND dpkg-query -W [=[-f=${source:Version}]=] libbrotli-dev
    OUTPUT_VARIABLE version
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR version STREQUAL "")
    message(FATAL_ERROR "libbrotli-dev is not installed (run scripts/install-deps)")
  endif()

  message(STATUS "Fetching Brotli ${version} (Debian source package) for the cross build")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${apt}/apt.conf apt-get update -qq
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get update (private configuration in ${apt}) failed: ${rc}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${apt}/apt.conf apt-get source -qq brotli=${version}
    WORKING_DIRECTORY "${ORVEX_BROTLI_ROOT}/src"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get source brotli=${version} failed: ${rc}")
  endif()

  file(GLOB fetched LIST_DIRECTORIES true "${ORVEX_BROTLI_ROOT}/src/brotli-*")
  list(FILTER fetched EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(NOT fetched)
    message(FATAL_ERROR "apt-get source brotli left no source folder in ${ORVEX_BROTLI_ROOT}/src")
  endif()
  list(GET fetched 0 dir)
  set(${out_dir} "${dir}" PARENT_SCOPE)
endfunction()

orvex_fetch_brotli_source(brotli_src)
file(GLOB brotli_common_sources "${brotli_src}/c/common/*.c")
file(GLOB brotli_dec_sources "${brotli_src}/c/dec/*.c")
# Third-party code: built with its own defaults, outside the project's warning flags.
add_library(brotlidec STATIC ${brotli_common_sources} ${brotli_dec_sources})
target_include_directories(brotlidec SYSTEM PUBLIC "${brotli_src}/c/include")
