# qnb.hlp is compiled from the help text at build time; the sources are read
# in the order of their names.
file(GLOB QNB_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/text/*.txt)
list(SORT QNB_HELP_SOURCES)
set(QNB_HELP_FILE ${CMAKE_BINARY_DIR}/qnb.hlp)
add_custom_command(OUTPUT ${QNB_HELP_FILE}
  COMMAND helpc ${QNB_HELP_FILE} ${QNB_HELP_SOURCES}
  DEPENDS helpc ${QNB_HELP_SOURCES}
  COMMENT "Compiling the help text into qnb.hlp"
  VERBATIM)
add_custom_target(qnb_help ALL DEPENDS ${QNB_HELP_FILE})
install(FILES ${QNB_HELP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/qnb)

# The help and manual tests read the built file; the test targets are made
# after this directory, so the dependency is added once all are known.
function(qnb_help_test_dependencies)
  foreach(t help_tests manual_tests)
    if(TARGET ${t})
      add_dependencies(${t} qnb_help)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qnb_help_test_dependencies)
