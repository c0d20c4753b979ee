# What `cmake --install` puts where, and the Debian package (`cpack -G DEB`).
# The programs look for their data in share/qnb beside their own bin
# directory, so an installed tree works wherever it is put or copied.
install(TARGETS qnb qnbman RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The man pages carry the version of the build.
foreach(page qnb.1 qnbman.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/qnb.1 ${CMAKE_BINARY_DIR}/man/qnbman.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB QNB_DOC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${QNB_DOC_FILES}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qnb)
# The pictures of docs/first_session.md, beside it as the page links them.
file(GLOB QNB_DOC_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/pictures/*.png)
install(FILES ${QNB_DOC_PICTURES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qnb/pictures)

set(CPACK_PACKAGE_NAME qnb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quenby Plus for Linux terminals")
set(CPACK_PACKAGE_CONTACT "Quenby Plus for Linux terminals <qnb@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "address database and mailing-label program for the terminal")
set(CPACK_PACKAGE_DESCRIPTION "qnb keeps addresses, builds and sorts lists, prints them on labels and \
transfers them to and from other programs, with the screens, keys and files of Tovel Quenby Plus. \
qnbman prints its help file as a manual.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The dependencies are read from the shared libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time, not linked: the label-stock catalogue (without it the
# bundled forms still work) and the font of the PDF labels.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "glabels-data, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
