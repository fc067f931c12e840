# Libraries of the cross build. The win64 preset includes this file right after project(), so
# the targets below exist under the names the native build gets from Debian's packages.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/OrvexWindowsBrotli.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvexWindowsPsl.cmake)

# nlohmann/json is header-only. Its package configuration would add -isystem /usr/include,
# which puts the Linux C headers in front of mingw's; a copy of the headers alone avoids that.
set(ORVEX_JSON_INCLUDE "${CMAKE_BINARY_DIR}/_deps/nlohmann_json/include")
file(COPY /usr/include/nlohmann DESTINATION "${ORVEX_JSON_INCLUDE}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ORVEX_JSON_INCLUDE}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ORVEX_JSON_INCLUDE}")
# Natively the headers sit in /usr/include and every target sees them, also those that include a
# bridge header without linking the JSON target; keep the cross build alike.
include_directories(SYSTEM "${ORVEX_JSON_INCLUDE}")

include(${CMAKE_CURRENT_LIST_DIR}/OrvexWindowsWine.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvexWindowsResources.cmake)

# GoogleTest from Debian's sources, compiled by the cross compiler only when a test needs it.
# A package redirect makes find_package(GTest) in the shared test setup pick these targets.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL)
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake"
     "# Targets come from the cross-built GoogleTest in this tree.\n")
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake"
     "set(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT TRUE)\n")
# Listing a test executable's cases needs Wine; do it when ctest runs (with the run's
# wineserver up) rather than after every link.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
