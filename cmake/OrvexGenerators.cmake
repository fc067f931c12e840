# Generators run on the build machine, also in a cross build. In a native build they are
# ordinary targets; a cross build uses the tools of ORVEX_HOST_TOOLS_DIR when it is given (a
# native build made beforehand), else it builds them natively itself (OrvexHostTools.cmake).
set(ORVEX_HOST_TOOLS_DIR "" CACHE PATH "Folder with native builds of the generators (cross builds)")
set(ORVEX_HOST_TOOLS_TARGET "")
if(CMAKE_CROSSCOMPILING AND NOT ORVEX_HOST_TOOLS_DIR)
  include(${CMAKE_CURRENT_LIST_DIR}/OrvexHostTools.cmake)
endif()

function(orvex_tool_path out name)
  if(ORVEX_HOST_TOOLS_DIR)
    set(${out} "${ORVEX_HOST_TOOLS_DIR}/${name}" PARENT_SCOPE)
  else()
    set(${out} "$<TARGET_FILE:${name}>" PARENT_SCOPE)
  endif()
endfunction()

function(orvex_tool_depends out name)
  if(ORVEX_HOST_TOOLS_TARGET)
    if(NOT name IN_LIST ORVEX_HOST_TOOLS)
      message(FATAL_ERROR "${name} is not built for the cross build: add it to ORVEX_HOST_TOOLS "
                          "in cmake/OrvexHostTools.cmake")
    endif()
    set(${out} "${ORVEX_HOST_TOOLS_DIR}/${name}" ${ORVEX_HOST_TOOLS_TARGET} PARENT_SCOPE)
  elseif(ORVEX_HOST_TOOLS_DIR)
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
  # Further inputs are appended to the first, in order, as one text.
  set(inputs "${input}" ${ARGN})
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${tool}" "${symbol}" "${out}.tmp" ${inputs}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${out}.tmp" "${out}"
    DEPENDS ${inputs} ${dep}
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
