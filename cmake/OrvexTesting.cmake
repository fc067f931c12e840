find_package(GTest REQUIRED)
include(GoogleTest)

# orvex_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One executable per area; every test case becomes its own CTest test. Tests labelled "e2e"
# share one display and find the program's window by its title, so they never run at once.
function(orvex_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock_main)
  # Unit and bridge tests run once more under the sanitizers; .ci/run builds just these.
  if("unit" IN_LIST T_LABELS OR "bridge" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY ORVEX_SANITIZED_TESTS ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  # No session bus unless a test makes its own: a bus shared by tests (the one GLib would start
  # for the display) would make programs of different tests one instance of the application.
  # The socket is not there but its folder is: the engine binds that folder into its sandbox, and
  # where it is missing the sandbox cannot run.
  set(properties TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/orvex-tests-have-no-session-bus")
  if(T_LABELS)
    # One label made of all of them ("e2e-bridge"): a list does not survive test discovery, whose
    # properties are written out flat, and would swallow the properties after it. Label selection
    # is a regular expression, so `-L bridge` still finds it.
    list(JOIN T_LABELS "-" label)
    list(APPEND properties LABELS ${label})
  endif()
  if("e2e" IN_LIST T_LABELS)
    list(APPEND properties RESOURCE_LOCK display)
  endif()
  # Parameter values are not put into the names: they are not readable and may hold addresses.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
