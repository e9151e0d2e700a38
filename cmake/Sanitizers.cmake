# QUORVANE_SANITIZE: "address;undefined" or "thread" (native builds only). No recovery:
# the first report fails the test.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizers for native builds")
if(QUORVANE_SANITIZE AND NOT WIN32)
  list(JOIN QUORVANE_SANITIZE "," _san)
  add_compile_options(-fsanitize=${_san} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_san})
endif()
