# polycone_program_runpath(TARGET): an installed program finds libpolycone
# relative to itself ($ORIGIN/../lib...), so that an installation into any
# prefix, or a package unpacked anywhere, runs without LD_LIBRARY_PATH. In
# the build tree CMake's own absolute RUNPATH serves.
include(GNUInstallDirs)
function(polycone_program_runpath target)
  file(RELATIVE_PATH to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
endfunction()
