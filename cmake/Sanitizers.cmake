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

