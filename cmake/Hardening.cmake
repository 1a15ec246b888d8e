# Debian's hardening flags, for the optimised builds that users run (the
# README's build, `cmake --install` and the package): library calls checked
# against the sizes the compiler knows, strong stack protection, position-
# independent executables, and relocations resolved at start and then made
# read-only. The sanitizer and fuzz builds keep their own instrumentation,
# which the fortified calls would get in the way of.
option(CFGEDIT_HARDENING "Build optimised configurations with Debian's hardening flags" ON)

# Position-independent executables: set before any target, and linked with
# -pie where the toolchain supports it (policy CMP0083).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

set(cfgedit_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
if(CFGEDIT_HARDENING AND NOT CFGEDIT_SANITIZE AND NOT CFGEDIT_FUZZ)
  # _FORTIFY_SOURCE needs optimisation; undefined first, since some
  # compilers define it themselves.
  set(cfgedit_hardening_compile_options
      "$<${cfgedit_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  set(cfgedit_hardening_link_options "$<${cfgedit_optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()

# The flags on one target (cfgedit_target_options calls it for every target).
function(cfgedit_hardening target)
  target_compile_options(${target} PRIVATE ${cfgedit_hardening_compile_options})
  target_link_options(${target} PRIVATE ${cfgedit_hardening_link_options})
endfunction()
