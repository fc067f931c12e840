# The Windows web view's SDK: headers and loader from the pinned package, fetched once per build
# tree by `dotnet restore` at configure time. Nothing of it is kept in the repository.
#
# Defines:
#   orvex_webview2_sdk          interface target: the SDK headers (as system headers, so that
#                               their code does not trip -Werror) and our EventToken.h shim
#   ORVEX_WEBVIEW2_LOADER_DLL   the x64 WebView2Loader.dll, shipped beside the executable
#   ORVEX_WEBVIEW2_HEADER       the SDK's WebView2.h

set(ORVEX_WEBVIEW2_VERSION "1.0.3719.77")
set(webview2_root "${CMAKE_BINARY_DIR}/_deps/webview2")
set(webview2_packages "${webview2_root}/packages")
set(webview2_native
    "${webview2_packages}/microsoft.web.webview2/${ORVEX_WEBVIEW2_VERSION}/build/native")
# Cached so that the tests' folders see them too.
set(ORVEX_WEBVIEW2_HEADER "${webview2_native}/include/WebView2.h" CACHE INTERNAL "")
set(ORVEX_WEBVIEW2_LOADER_DLL "${webview2_native}/x64/WebView2Loader.dll" CACHE INTERNAL "")

if(NOT EXISTS "${ORVEX_WEBVIEW2_HEADER}" OR NOT EXISTS "${ORVEX_WEBVIEW2_LOADER_DLL}")
  find_program(ORVEX_DOTNET dotnet)
  if(NOT ORVEX_DOTNET)
    message(FATAL_ERROR "The Windows build needs the .NET SDK (dotnet) to fetch the WebView2 SDK")
  endif()
  # A project that only downloads the package; it is never built.
  file(WRITE "${webview2_root}/fetch/fetch.csproj" "<Project Sdk=\"Microsoft.NET.Sdk\">
  <PropertyGroup>
    <TargetFramework>net10.0</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageDownload Include=\"Microsoft.Web.WebView2\" Version=\"[${ORVEX_WEBVIEW2_VERSION}]\" />
  </ItemGroup>
</Project>
")
  message(STATUS "Fetching the WebView2 SDK ${ORVEX_WEBVIEW2_VERSION}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
            DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
            ${ORVEX_DOTNET} restore "${webview2_root}/fetch/fetch.csproj"
            --packages "${webview2_packages}"
    RESULT_VARIABLE restore_result
    OUTPUT_VARIABLE restore_output
    ERROR_VARIABLE restore_output)
  if(NOT restore_result EQUAL 0 OR NOT EXISTS "${ORVEX_WEBVIEW2_HEADER}")
    message(FATAL_ERROR "Fetching the WebView2 SDK failed:\n${restore_output}")
  endif()
endif()

# mingw-w64 ships the header the SDK includes in lower case only.
set(webview2_shim "${webview2_root}/shim")
file(WRITE "${webview2_shim}/EventToken.h.new" "#include <eventtoken.h>\n")
file(COPY_FILE "${webview2_shim}/EventToken.h.new" "${webview2_shim}/EventToken.h" ONLY_IF_DIFFERENT)

add_library(orvex_webview2_sdk INTERFACE)
target_include_directories(orvex_webview2_sdk SYSTEM INTERFACE "${webview2_native}/include"
                                                               "${webview2_shim}")
