# The toolchain's standard hardening, for every target of the tree: what Debian's build flags
# give a package (dpkg-buildflags with hardening=+all) and their counterparts on mingw-w64.
# tests/packaging/hardening_test.cpp checks the Linux program and tests/win/exe_resources_test.cpp
# the Windows one.
#
# Every build gets the flags that work at -O0 too, so the tests run with the protections that ship.
# FORTIFY only acts on optimised code, and glibc warns (here: fails) without optimisation, so
# it belongs to the optimised configurations alone.
set(ORVEX_OPTIMISED_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")

# A stack canary in every function with an array or an address-taken local.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)

if(WIN32)
  # mingw-w64 10 has no check routines of its own: the compiler driver links GCC's libssp for
  # them, but only when it sees the flag on the link line too.
  add_link_options(-fstack-protector-strong)
  # mingw's headers know levels 1 and 2 only.
  add_compile_options("$<${ORVEX_OPTIMISED_CONFIG}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  # Nothing more applies here. Windows probes every large stack frame by itself. Its control-flow
  # protections are guard tables and shadow-stack compatibility, which GCC 12 and binutils 2.40
  # cannot emit or mark (end-branch marks mean nothing to Windows). The image flags (ASLR with
  # high entropy, DEP) are the executable's: cmake/OrvexWindowsResources.cmake.
  return()
endif()

# Some compilers define a level of their own; undefining it first avoids a redefinition warning.
add_compile_options("$<${ORVEX_OPTIMISED_CONFIG}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
# A frame larger than the guard page is probed page by page, so it cannot jump over the guard
# into another mapping.
add_compile_options(-fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  # End-branch marks for indirect branches and shadow-stack compatible code. The executable is
  # marked only when every object linked into it is; Debian 12's C start files are not, so here
  # the marks are in our code and the system's loader decides nothing from them yet.
  add_compile_options(-fcf-protection=full)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  add_compile_options(-mbranch-protection=standard)
endif()
# Full RELRO: relocations resolved at start-up, then the tables made read-only. The compilers
# here make position-independent executables by default, which the test checks.
add_link_options(-Wl,-z,relro -Wl,-z,now)
