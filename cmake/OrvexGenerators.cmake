# Generators run on the build machine, also in a cross build. In a native build they are
# ordinary targets; a cross build points ORVEX_HOST_TOOLS_DIR at a native build's tools.
set(ORVEX_HOST_TOOLS_DIR "" CACHE PATH "Folder with native builds of the generators (cross builds)")

function(orvex_tool_path out name)
  if(ORVEX_HOST_TOOLS_DIR)
    set(${out} "${ORVEX_HOST_TOOLS_DIR}/${name}" PARENT_SCOPE)
  else()
    set(${out} "$<TARGET_FILE:${name}>" PARENT_SCOPE)
  endif()
endfunction()

function(orvex_tool_depends out name)
  if(ORVEX_HOST_TOOLS_DIR)
    set(${out} "${ORVEX_HOST_TOOLS_DIR}/${name}" PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

# Turns a text file into a C++ source defining `std::string_view <symbol>()` in namespace
# orvex::embedded. Used for the page-side scripts that are compiled into the executable.
function(orvex_embed_text target symbol input)
  orvex_tool_path(tool orvex_embed_text)
  orvex_tool_depends(dep orvex_embed_text)
  set(out "${CMAKE_BINARY_DIR}/generated/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${tool}" "${symbol}" "${input}" "${out}.tmp"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${out}.tmp" "${out}"
    DEPENDS "${input}" ${dep}
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
