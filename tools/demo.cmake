# The demo database: made by make_demo with the program's own storage code in
# build/demo, with the help file beside it, so that qnb can be tried at once.
set(QNB_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
set(QNB_DEMO_FILES ${QNB_DEMO_DIR}/DEMO.QN1 ${QNB_DEMO_DIR}/DEMO.QN2 ${QNB_DEMO_DIR}/DEMO.QN3
    ${QNB_DEMO_DIR}/QNB.SET)
set(QNB_DEMO_HELP_COPY)
set(QNB_DEMO_HELP_DEPENDS)
if(TARGET qnb_help)
  set(QNB_DEMO_HELP_COPY COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/qnb.hlp ${QNB_DEMO_DIR}/qnb.hlp)
  set(QNB_DEMO_HELP_DEPENDS ${CMAKE_BINARY_DIR}/qnb.hlp)
  list(APPEND QNB_DEMO_FILES ${QNB_DEMO_DIR}/qnb.hlp)
endif()
add_custom_command(OUTPUT ${QNB_DEMO_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QNB_DEMO_DIR}
  COMMAND make_demo ${QNB_DEMO_DIR}
  ${QNB_DEMO_HELP_COPY}
  DEPENDS make_demo ${QNB_DEMO_HELP_DEPENDS}
  COMMENT "Writing the demo database into ${QNB_DEMO_DIR}"
  VERBATIM)
add_custom_target(demo DEPENDS ${QNB_DEMO_FILES})
if(TARGET qnb_help)
  add_dependencies(demo qnb_help)
endif()
