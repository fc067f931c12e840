# The Windows executable's resources and image-header properties.
#
# orvex_windows_executable(<target>): the icon group, version block and manifest, the graphical
# subsystem with a wWinMain entry, and the header flags (OS and subsystem 6.0, high-entropy ASLR,
# DEP, terminal-server aware, 1 MiB stack reserve with 4 KiB committed). Optimised builds are
# stripped: the only debug sections there are the toolchain's static libraries', which nobody
# reads on Windows and which made up half the file.

# The version block follows appVersion; the publisher is the second label of the application
# identifier and the product is appName. The test of the executable compares these with the
# compiled-in context.
set(ORVEX_APP_NAME "Orvex")
set(ORVEX_APP_VERSION "${PROJECT_VERSION}")
set(ORVEX_APP_PUBLISHER "kalmora")

function(orvex_windows_executable target)
  string(REPLACE "." "," version_commas "${ORVEX_APP_VERSION}")
  set(ORVEX_RC_VERSION_COMMAS "${version_commas},0")
  set(ORVEX_RC_VERSION "${ORVEX_APP_VERSION}")
  set(ORVEX_RC_COMPANY "${ORVEX_APP_PUBLISHER}")
  set(ORVEX_RC_PRODUCT "${ORVEX_APP_NAME}")
  set(ORVEX_RC_ICON "${CMAKE_SOURCE_DIR}/icons/icon.ico")
  set(ORVEX_RC_MANIFEST "${CMAKE_SOURCE_DIR}/resources/orvex.manifest")
  set(rc "${CMAKE_BINARY_DIR}/generated/resources/${target}.rc")
  configure_file("${CMAKE_SOURCE_DIR}/resources/orvex.rc.in" "${rc}" @ONLY)
  # windres does not scan the files it embeds.
  set_source_files_properties("${rc}" PROPERTIES
    OBJECT_DEPENDS "${ORVEX_RC_ICON};${ORVEX_RC_MANIFEST}")
  target_sources(${target} PRIVATE "${rc}")

  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  set_target_properties(${target} PROPERTIES ORVEX_WINDOWS_EXECUTABLE ON)
  target_link_options(${target} PRIVATE
    -municode -mwindows
    -Xlinker --stack -Xlinker 1048576,4096
    -Wl,--dynamicbase,--high-entropy-va,--nxcompat,--tsaware
    -Wl,--major-os-version=6,--minor-os-version=0
    -Wl,--major-subsystem-version=6,--minor-subsystem-version=0
    $<$<CONFIG:Release,MinSizeRel>:-s>)
endfunction()
