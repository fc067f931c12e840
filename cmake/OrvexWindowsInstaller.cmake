# The Windows installer, built on this (Linux) machine with makensis: build/win64/<name>.
# packaging/windows/installer.nsi says what it does.

# Files that the installed program needs beside orvex.exe, by name, taken from the executable's
# build folder when they are there (a library that the executable loads at run time, for example).
set(ORVEX_WINDOWS_RUNTIME_FILES WebView2Loader.dll)

find_program(ORVEX_MAKENSIS makensis REQUIRED)
set(ORVEX_INSTALLER_NAME "Orvex-${PROJECT_VERSION}-setup.exe")
set(ORVEX_INSTALLER "${CMAKE_BINARY_DIR}/${ORVEX_INSTALLER_NAME}")
set(installer_src ${CMAKE_SOURCE_DIR}/packaging/windows)
set(installer_files ${CMAKE_BINARY_DIR}/packaging/windows/files.nsh)

add_custom_command(
  OUTPUT "${ORVEX_INSTALLER}"
  COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:orvex>"
          -D "OPTIONAL=${ORVEX_WINDOWS_RUNTIME_FILES}" -D "OUT=${installer_files}"
          -P ${CMAKE_SOURCE_DIR}/cmake/OrvexNsisFiles.cmake
  COMMAND ${ORVEX_MAKENSIS} -V2 -NOCD
          "-DORVEX_VERSION=${PROJECT_VERSION}"
          "-DORVEX_APP_ID=com.kalmora.desktop"
          "-DORVEX_PUBLISHER=kalmora"
          "-DORVEX_ICON=${CMAKE_SOURCE_DIR}/icons/icon.ico"
          "-DORVEX_FILES=${installer_files}"
          "-DORVEX_OUTFILE=${ORVEX_INSTALLER}"
          "-X!addincludedir ${installer_src}"
          ${installer_src}/installer.nsi
  DEPENDS orvex ${installer_src}/installer.nsi ${installer_src}/runtime_check.nsh
          ${CMAKE_SOURCE_DIR}/cmake/OrvexNsisFiles.cmake ${CMAKE_SOURCE_DIR}/icons/icon.ico
  COMMENT "Building the installer ${ORVEX_INSTALLER_NAME}"
  VERBATIM)
add_custom_target(orvex_installer ALL DEPENDS "${ORVEX_INSTALLER}")
