# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on:
# fortified C library calls, the stack protector, format-string checks, and full RELRO with
# immediate binding. Every build has them, the developers' and the package's alike, so both run
# the same code and share the compiler cache; optimisation and debug information stay with the
# build type (RelWithDebInfo gives Debian's "-g -O2"). The sanitizer and fuzz builds go without:
# fortified calls hide faults from AddressSanitizer.
option(SONIVEX_HARDENING "Build with Debian's hardening flags from dpkg-buildflags" ON)
if(SONIVEX_HARDENING AND NOT SONIVEX_SANITIZE AND NOT SONIVEX_FUZZ)
  find_program(SONIVEX_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT SONIVEX_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags not found: install dpkg-dev or configure with -DSONIVEX_HARDENING=OFF")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${SONIVEX_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
    set(SONIVEX_HARDENING_${kind} ${flags})
  endforeach()
  # _FORTIFY_SOURCE needs an optimising build; a Debug build would only warn in every file.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${SONIVEX_HARDENING_CPPFLAGS}>" ${SONIVEX_HARDENING_CXXFLAGS})
  add_link_options(${SONIVEX_HARDENING_LDFLAGS})
  message(STATUS "Hardening: ${SONIVEX_HARDENING_CPPFLAGS} ${SONIVEX_HARDENING_CXXFLAGS} ${SONIVEX_HARDENING_LDFLAGS}")
endif()
