# The bundled label forms are made at build time by make_forms and installed
# beside the help file.
set(QNB_FORMS_DIR ${CMAKE_BINARY_DIR}/forms)
# The sheet forms carry the label stock they are for, for the PDF output.
set(QNB_FORM_FILES ${QNB_FORMS_DIR}/PINFEED.FRM ${QNB_FORMS_DIR}/LETTER30.FRM ${QNB_FORMS_DIR}/A4-14.FRM
    ${QNB_FORMS_DIR}/LETTER30.STK ${QNB_FORMS_DIR}/A4-14.STK)
add_custom_command(OUTPUT ${QNB_FORM_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QNB_FORMS_DIR}
  COMMAND make_forms ${QNB_FORMS_DIR}
  DEPENDS make_forms
  COMMENT "Making the bundled label forms"
  VERBATIM)
add_custom_target(qnb_forms ALL DEPENDS ${QNB_FORM_FILES})
install(FILES ${QNB_FORM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/qnb)

function(qnb_forms_test_dependencies)
  foreach(t print_tests e2e_tests)
    if(TARGET ${t})
      add_dependencies(${t} qnb_forms)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qnb_forms_test_dependencies)
