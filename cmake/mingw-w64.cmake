# Cross build for 64-bit Windows with Debian's mingw-w64 GCC (posix thread model, so that
# std::thread and std::mutex are available).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVEX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVEX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVEX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVEX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVEX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The mingw runtime DLLs are not on Wine's search path; linking them in keeps every test
# executable self-contained.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")


# GCC 12 reports impossible overlaps inside std::string's inlined copies at -O2 and above
# (GCC bug 105651, fixed in GCC 13); the warning is false there and would stop -Werror builds.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
