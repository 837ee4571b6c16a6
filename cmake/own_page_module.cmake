# The lesson page's own runs: the lab's routines, counting and page data
# compiled once more, from the very sources, to WebAssembly (clang 14 for
# wasm32-wasi with Debian's wasi-libc, libc++ and lld), and built into the
# lab, which puts the module into every lesson page. Without the toolchain
# the lab builds without it, its pages replay their own runs only, and the
# configure line says so. Sets own_page_module_cpp, the generated source
# that holds the module's bytes (none without it).
option(RAVELBOX_OWN_PAGE "Build the lesson page's own runs (clang 14 for wasm32-wasi)" ON)
set(own_page_sources
    src/lab/web/own_page_module.cpp src/lab/web/fourteen_only.cpp
    src/lab/outputs/own_page.cpp src/lab/outputs/lesson_data.cpp
    src/lab/run/held_run.cpp src/lab/run/run_log.cpp src/lab/run/counting.cpp
    src/lab/run/operation_words.cpp src/lab/run/routine_notes.cpp src/lab/run/routine_source.cpp
    src/lab/run/lab_page.cpp
    src/lab/view/watch_model.cpp src/lab/view/watch_layout.cpp src/lab/view/predict.cpp
    src/lab/view/sound_model.cpp
    src/lab/formats/json_text.cpp src/lab/formats/deflate.cpp
    src/terminal/cp437.cpp src/terminal/palette.cpp src/terminal/size_notice.cpp
    src/pc/cp437.cpp
    src/page/page_sources.cpp src/page/pseudo_random.cpp src/page/text_filter.cpp
    src/page/text_file.cpp
    src/sorts/algorithm_table.cpp)
set(own_page_module_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/own_page_module.cpp)
set(own_page_wasm ${CMAKE_CURRENT_BINARY_DIR}/web/own_page.wasm)
set(own_page_flags --target=wasm32-wasi --sysroot=/usr -std=c++20 -Os -fno-exceptions
    -ffunction-sections -fdata-sections -DRAVELBOX_NO_SCREEN
    -I${CMAKE_CURRENT_SOURCE_DIR}/src
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(RAVELBOX_WERROR)
  list(APPEND own_page_flags -Werror)
endif()

set(own_page_built OFF)
if(RAVELBOX_OWN_PAGE)
  find_program(RAVELBOX_WASM_CXX NAMES clang++-14 clang++)
  if(RAVELBOX_WASM_CXX)
    # The whole toolchain at once: a C++ program with a string, linked.
    set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/own_page_probe)
    file(WRITE ${probe_dir}/probe.cpp
         "#include <string>\nextern \"C\" int probe() { return static_cast<int>(std::string(\"ok\").size()); }\n")
    execute_process(
      COMMAND ${RAVELBOX_WASM_CXX} --target=wasm32-wasi --sysroot=/usr -std=c++20 -fno-exceptions
              -mexec-model=reactor -fuse-ld=lld -Wl,--export=probe ${probe_dir}/probe.cpp
              -o ${probe_dir}/probe.wasm
      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(own_page_built ON)
    endif()
  endif()
  if(NOT own_page_built)
    list(APPEND ravelbox_left_out "the lesson page's own runs (clang 14 for wasm32-wasi not found: install clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32)")
  endif()
else()
  list(APPEND ravelbox_left_out "the lesson page's own runs (RAVELBOX_OWN_PAGE is OFF)")
endif()

if(own_page_built)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/own_page ${CMAKE_CURRENT_BINARY_DIR}/web)
  set(own_page_objects)
  foreach(source ${own_page_sources} generated/routine_sources.cpp)
    if(source STREQUAL "generated/routine_sources.cpp")
      set(path ${routine_sources_cpp})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    string(REPLACE "/" "_" stem ${source})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/own_page/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${RAVELBOX_WASM_CXX} ${own_page_flags} -MD -MF ${object}.d -c ${path} -o ${object}
      DEPENDS ${path}
      DEPFILE ${object}.d
      COMMENT "Compiling ${source} for the lesson page"
      VERBATIM)
    list(APPEND own_page_objects ${object})
  endforeach()
  add_custom_command(
    OUTPUT ${own_page_wasm}
    COMMAND ${RAVELBOX_WASM_CXX} --target=wasm32-wasi --sysroot=/usr -mexec-model=reactor
            -fuse-ld=lld -Wl,--gc-sections -Wl,--strip-all ${own_page_objects} -o ${own_page_wasm}
    DEPENDS ${own_page_objects}
    COMMENT "Linking the lesson page's WebAssembly"
    VERBATIM)
  add_custom_command(
    OUTPUT ${own_page_module_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${own_page_module_cpp} -DMODULE=${own_page_wasm}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_module.cmake
    DEPENDS ${own_page_wasm} cmake/embed_module.cmake
    COMMENT "Building the lesson page's WebAssembly into the lab"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT ${own_page_module_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${own_page_module_cpp} -P
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_module.cmake
    DEPENDS cmake/embed_module.cmake
    VERBATIM)
endif()
