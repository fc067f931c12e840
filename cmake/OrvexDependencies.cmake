# Libraries from Debian's packages. The cross build finds its own copies (see the win64 preset).
find_package(PkgConfig REQUIRED)
if(NOT CMAKE_CROSSCOMPILING)
  pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
  find_package(nlohmann_json 3.10 REQUIRED)
  if(ORVEX_BACKEND STREQUAL "gtk")
    pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gio-2.0)
  endif()
endif()
