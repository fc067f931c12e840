# Libraries from Debian's packages. The cross build finds its own copies (see the win64 preset).
find_package(PkgConfig REQUIRED)
if(NOT CMAKE_CROSSCOMPILING)
  pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
  find_package(nlohmann_json 3.10 REQUIRED)
  pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
  if(ORVEX_BACKEND STREQUAL "gtk")
    pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gio-2.0)
    # GModule's pkg-config file, reached through libsoup's, makes every program export all of its
    # symbols, so that GtkBuilder could find signal handlers in the program by name. Ours are all
    # connected in code, and GTK's own are found in GTK's libraries, so nothing needs them; the
    # export would only make each of our functions interposable and the binary larger.
    get_target_property(webkit_link_options PkgConfig::WEBKIT INTERFACE_LINK_OPTIONS)
    if(webkit_link_options)
      list(REMOVE_ITEM webkit_link_options -Wl,--export-dynamic)
      set_target_properties(PkgConfig::WEBKIT PROPERTIES
                            INTERFACE_LINK_OPTIONS "${webkit_link_options}")
    endif()
  endif()
endif()
