# System DLLs that are not on Windows' list of known DLLs are searched for in the
# program's own folder first: a file of the same name beside Quorvane.exe (in Downloads,
# say) would be loaded instead of the system's, before any of our code runs. Such DLLs
# are therefore delay-loaded: the import table keeps known DLLs only, and the first call
# loads the DLL through the search path the program sets first thing (System32 only).
#
# quorvane_delay_loaded(<name>) makes an imported target quorvane_delay::<name> from the
# toolchain's import library lib<name>.a: same DLL, same functions, loaded on first use.
function(quorvane_delay_loaded name)
  if(TARGET quorvane_delay::${name})
    return()
  endif()
  find_library(_import_lib_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  set(_import_lib ${_import_lib_${name}})
  find_program(QUORVANE_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)
  find_program(QUORVANE_NM NAMES ${TOOLCHAIN_PREFIX}-nm REQUIRED)
  execute_process(COMMAND ${QUORVANE_DLLTOOL} --identify ${_import_lib}
    OUTPUT_VARIABLE _dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${QUORVANE_NM} --defined-only ${_import_lib}
    OUTPUT_VARIABLE _symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "__imp_[A-Za-z0-9_@]+" _imports "${_symbols}")
  list(TRANSFORM _imports REPLACE "^__imp_" "")
  list(REMOVE_DUPLICATES _imports)
  list(SORT _imports)
  if(NOT _imports)
    message(FATAL_ERROR "no functions found in ${_import_lib}")
  endif()
  set(_dir ${CMAKE_BINARY_DIR}/generated/delayload)
  file(MAKE_DIRECTORY ${_dir})
  list(JOIN _imports "\n" _exports)
  file(CONFIGURE OUTPUT ${_dir}/${name}.def CONTENT "LIBRARY ${_dll}\nEXPORTS\n${_exports}\n" @ONLY)
  # Relative names: the library's symbols are named after its file, and no build path
  # belongs in the program.
  execute_process(COMMAND ${QUORVANE_DLLTOOL} -m i386:x86-64 --input-def ${name}.def
      --output-delaylib lib${name}_delay.a
    WORKING_DIRECTORY ${_dir} COMMAND_ERROR_IS_FATAL ANY)
  add_library(quorvane_delay::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(quorvane_delay::${name} PROPERTIES IMPORTED_LOCATION ${_dir}/lib${name}_delay.a)
endfunction()

foreach(_name winhttp dwmapi d3d11 dxgi d3dcompiler)
  quorvane_delay_loaded(${_name})
endforeach()
