# The Linux install (cmake --install, any prefix, DESTDIR honoured) and its Debian package
# (cpack). The application id names the desktop entry, the icon, the AppStream file and the
# windows' program class, so that the desktop matches the running window to its launcher.
include(GNUInstallDirs)

set(ORVEX_APP_ID com.kalmora.desktop)
set(ORVEX_MAINTAINER "kalmora <desktop@orvex.cloud>")
set(packaging_src ${CMAKE_SOURCE_DIR}/packaging/linux)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging/linux)

install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry names the executable by its full installed path, known only when installing: the
# prefix may be chosen then (cmake --install --prefix).
install(CODE "
  set(ORVEX_APP_ID ${ORVEX_APP_ID})
  set(ORVEX_INSTALLED_EXE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvex\")
  # One folder per destination: installs into different places may run at once.
  string(MD5 staged \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(staged ${packaging_out}/staged-\${staged})
  configure_file(${packaging_src}/${ORVEX_APP_ID}.desktop.in \${staged}/${ORVEX_APP_ID}.desktop
                 @ONLY)
  file(INSTALL \${staged}/${ORVEX_APP_ID}.desktop
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

configure_file(${packaging_src}/${ORVEX_APP_ID}.metainfo.xml.in
               ${packaging_out}/${ORVEX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${ORVEX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in every size we have: the images of icons/icon.ico, the 128-pixel image and its
# double-density form.
set(ico_sizes 16 24 32 48 64 256)
set(ico_images)
foreach(size IN LISTS ico_sizes)
  list(APPEND ico_images ${packaging_out}/icons/${size}x${size}.png)
endforeach()
orvex_tool_path(split_tool orvex_split_ico)
orvex_tool_depends(split_dep orvex_split_ico)
add_custom_command(
  OUTPUT ${ico_images}
  COMMAND ${split_tool} ${CMAKE_SOURCE_DIR}/icons/icon.ico ${packaging_out}/icons
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/icon.ico ${split_dep}
  COMMENT "Splitting icons/icon.ico into the icon theme's sizes"
  VERBATIM)
add_custom_target(orvex_theme_icons ALL DEPENDS ${ico_images})
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size IN LISTS ico_sizes)
  install(FILES ${packaging_out}/icons/${size}x${size}.png
          DESTINATION ${hicolor}/${size}x${size}/apps RENAME ${ORVEX_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/128x128.png
        DESTINATION ${hicolor}/128x128/apps RENAME ${ORVEX_APP_ID}.png)
install(FILES ${CMAKE_SOURCE_DIR}/icons/128x128@2x.png
        DESTINATION ${hicolor}/128x128@2/apps RENAME ${ORVEX_APP_ID}.png)

# What Debian asks of every package: the copyright and, for a package without a Debian revision,
# the changelog, compressed without a time stamp.
configure_file(${packaging_src}/copyright.in ${packaging_out}/copyright @ONLY)
configure_file(${packaging_src}/changelog.in ${packaging_out}/changelog @ONLY)
add_custom_command(
  OUTPUT ${packaging_out}/changelog.gz
  COMMAND gzip -9nkf ${packaging_out}/changelog
  DEPENDS ${packaging_out}/changelog
  VERBATIM)
add_custom_target(orvex_changelog ALL DEPENDS ${packaging_out}/changelog.gz)
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack: build/<preset>/orvex_<version>_<arch>.deb. Dependencies come from the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR kalmora)
set(CPACK_PACKAGE_CONTACT "${ORVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop window for the Orvex web service")
# The summary is the synopsis line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvex opens the Orvex web service in one native window, with a profile of
its own that keeps the user signed in from one start to the next. Links to
web pages, mail and telephone numbers open in the programs chosen for them.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvex.cloud/")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Misspelled words are marked in the user's languages that have a dictionary.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
