# Source packages of Debian for the cross build, for libraries that Debian ships no mingw build
# of. Each is fetched once into the build tree, at the version of the machine's own package, so
# that both builds behave alike. apt runs with a private configuration (its own source list,
# package lists and cache under the build tree) so that the machine's apt setup is left untouched.

set(ORVEX_DEBIAN_APT "${CMAKE_BINARY_DIR}/_deps/debian-apt")

# Sets `out_dir` to the unpacked source of `source_package`, at the source version of the
# installed package `installed_package`.
function(orvex_fetch_debian_source source_package installed_package out_dir)
  set(root "${CMAKE_BINARY_DIR}/_deps/${source_package}")
  file(GLOB existing LIST_DIRECTORIES true "${root}/src/${source_package}-*")
  list(FILTER existing EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(existing)
    list(GET existing 0 dir)
    set(${out_dir} "${dir}" PARENT_SCOPE)
    return()
  endif()

  set(apt "${ORVEX_DEBIAN_APT}")
  file(MAKE_DIRECTORY "${apt}/lists/partial" "${apt}/cache/archives/partial"
       "${apt}/sources.list.d" "${root}/src")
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

  execute_process(
    COMMAND dpkg-query -W [=[-f=${source:Version}]=] ${installed_package}
    OUTPUT_VARIABLE version
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR version STREQUAL "")
    message(FATAL_ERROR "${installed_package} is not installed (run scripts/install-deps)")
  endif()

  message(STATUS "Fetching ${source_package} ${version} (Debian source package) for the cross build")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${apt}/apt.conf apt-get update -qq
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get update (private configuration in ${apt}) failed: ${rc}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${apt}/apt.conf
            apt-get source -qq ${source_package}=${version}
    WORKING_DIRECTORY "${root}/src"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get source ${source_package}=${version} failed: ${rc}")
  endif()

  file(GLOB fetched LIST_DIRECTORIES true "${root}/src/${source_package}-*")
  list(FILTER fetched EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(NOT fetched)
    message(FATAL_ERROR "apt-get source ${source_package} left no source folder in ${root}/src")
  endif()
  list(GET fetched 0 dir)
  set(${out_dir} "${dir}" PARENT_SCOPE)
endfunction()
