# The default window icon: decoded from the first image of icons/icon.ico at build time by
# tools/gen_window_icon and compiled in as pixels. Included from shell/CMakeLists.txt.
orvex_tool_path(window_icon_tool orvex_gen_window_icon)
orvex_tool_depends(window_icon_dep orvex_gen_window_icon)
set(window_icon_ico "${CMAKE_SOURCE_DIR}/icons/icon.ico")
set(window_icon_cpp "${CMAKE_BINARY_DIR}/generated/shell/window_icon.cpp")
add_custom_command(
  OUTPUT "${window_icon_cpp}"
  COMMAND "${window_icon_tool}" "${window_icon_ico}" "${window_icon_cpp}.tmp"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${window_icon_cpp}.tmp" "${window_icon_cpp}"
  DEPENDS "${window_icon_ico}" ${window_icon_dep}
  COMMENT "Decoding the default window icon from icons/icon.ico"
  VERBATIM)
add_library(orvex_window_icon STATIC "${window_icon_cpp}")
target_include_directories(orvex_window_icon PUBLIC ${CMAKE_SOURCE_DIR})
