# Dependencies come from scripts/bootstrap.sh: Debian packages, plus Dear ImGui and
# nlohmann json unpacked under build/_deps. Nothing third-party lives in the tree.
set(QUORVANE_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/_deps" CACHE PATH "Unpacked dependencies")
set(IMGUI_DIR "${QUORVANE_DEPS_DIR}/imgui-1.90.1")
set(JSON_INCLUDE_DIR "${QUORVANE_DEPS_DIR}/nlohmann-json-3.11.3/usr/include")
foreach(_f "${IMGUI_DIR}/imgui.h" "${JSON_INCLUDE_DIR}/nlohmann/json.hpp")
  if(NOT EXISTS "${_f}")
    message(FATAL_ERROR "${_f} is missing: run scripts/bootstrap.sh first")
  endif()
endforeach()

add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${JSON_INCLUDE_DIR}")

set(_imgui_src ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp
               ${IMGUI_DIR}/imgui_tables.cpp ${IMGUI_DIR}/imgui_widgets.cpp)
if(WIN32)
  list(APPEND _imgui_src ${IMGUI_DIR}/backends/imgui_impl_win32.cpp
                         ${IMGUI_DIR}/backends/imgui_impl_dx11.cpp)
endif()
add_library(imgui STATIC ${_imgui_src})
target_include_directories(imgui SYSTEM PUBLIC "${IMGUI_DIR}" "${IMGUI_DIR}/backends")
target_compile_definitions(imgui PUBLIC IMGUI_DISABLE_OBSOLETE_FUNCTIONS)
if(WIN32)
  target_link_libraries(imgui PUBLIC quorvane_delay::d3d11 quorvane_delay::dxgi quorvane_delay::d3dcompiler
    quorvane_delay::dwmapi gdi32 imm32)
endif()

# GoogleTest: built from the source Debian ships, for both targets, so that the
# native build is instrumented by the sanitizers and MinGW gets its own copy.
set(GTEST_SRC_DIR /usr/src/googletest CACHE PATH "GoogleTest source")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SRC_DIR} ${CMAKE_BINARY_DIR}/_gtest EXCLUDE_FROM_ALL SYSTEM)

if(NOT WIN32)
  find_package(benchmark QUIET)
endif()
