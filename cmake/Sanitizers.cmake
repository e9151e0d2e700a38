# QUORVANE_SANITIZE: "address;undefined" or "thread" (native builds only). No recovery:
# the first report fails the test.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizers for native builds")
if(QUORVANE_SANITIZE AND NOT WIN32)
  set(_checks ${QUORVANE_SANITIZE})
  # "undefined" leaves out float-to-integer conversions out of range: loaded settings
  # and typed values reach such conversions, so they are checked too.
  if("undefined" IN_LIST _checks)
    list(APPEND _checks float-cast-overflow)
  endif()
  list(JOIN _checks "," _san)
  add_compile_options(-fsanitize=${_san} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_san})
endif()

# QUORVANE_FUZZ: the libFuzzer targets under tests/fuzz (clang only, native only). Every
# target is compiled with the fuzzer's coverage instrumentation, so that it steers by the
# branches of the product's code; build them with the target quorvane_fuzz.
option(QUORVANE_FUZZ "Build the libFuzzer targets (clang, native)" OFF)
if(QUORVANE_FUZZ)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVANE_FUZZ needs a native clang build (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
