# Debian's hardening flags as dpkg-buildflags gives them with every feature on: fortified C
# library calls, stack protection, format checks, read-only relocations bound at start. The
# build type keeps its own optimisation and debug flags. Fortification needs optimisation (not
# in Debug builds) and would hide calls from the sanitizers' interceptors, so it is left out there.
option(KV_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(KV_DPKG_BUILDFLAGS dpkg-buildflags)

function(kv_buildflags variable out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${KV_DPKG_BUILDFLAGS} --get ${variable}
                  RESULT_VARIABLE result OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed: ${result}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(KV_HARDENING AND KV_DPKG_BUILDFLAGS)
  kv_buildflags(CPPFLAGS cpp_flags)
  kv_buildflags(CXXFLAGS cxx_flags)
  kv_buildflags(LDFLAGS ld_flags)
  set(sanitized FALSE)
  if(KV_LIBFUZZER OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(sanitized TRUE)
  endif()
  foreach(flag ${cpp_flags})
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      if(NOT sanitized)
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
      endif()
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_options(${cxx_flags})
  add_link_options(${ld_flags})
  list(JOIN cpp_flags " " cpp_text)
  list(JOIN cxx_flags " " cxx_text)
  list(JOIN ld_flags " " ld_text)
  message(STATUS "Hardening: ${cpp_text} ${cxx_text} ${ld_text}")
endif()
