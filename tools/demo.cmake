# The demo database with its list ALL: made by make_demo with the program's
# own storage code in build/demo, with the help file and the bundled forms
# beside it, so that qnb can be tried, and labels printed, at once.
set(QNB_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
set(QNB_DEMO_FILES ${QNB_DEMO_DIR}/DEMO.QN1 ${QNB_DEMO_DIR}/DEMO.QN2 ${QNB_DEMO_DIR}/DEMO.QN3
    ${QNB_DEMO_DIR}/ALL.LST ${QNB_DEMO_DIR}/QNB.SET)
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
# The forms are copied on their own, so that a changed form does not make the
# demo database again.
set(QNB_DEMO_FORMS)
foreach(form ${QNB_FORM_FILES})
  get_filename_component(name ${form} NAME)
  list(APPEND QNB_DEMO_FORMS ${QNB_DEMO_DIR}/${name})
endforeach()
add_custom_command(OUTPUT ${QNB_DEMO_FORMS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QNB_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${QNB_FORM_FILES} ${QNB_DEMO_DIR}
  DEPENDS ${QNB_FORM_FILES}
  COMMENT "Copying the bundled label forms into ${QNB_DEMO_DIR}"
  VERBATIM)
add_custom_target(demo DEPENDS ${QNB_DEMO_FILES} ${QNB_DEMO_FORMS})
add_dependencies(demo qnb_forms)
if(TARGET qnb_help)
  add_dependencies(demo qnb_help)
endif()
