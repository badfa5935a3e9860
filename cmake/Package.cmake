# Installing and packaging: `cmake --install` puts the programs under bin/
# and the window's menu entry, file type and icon under share/ (see
# qt/app/desktop/); `cpack -G DEB` (scripts/package) makes a Debian package of
# that. Installed, the window keeps Data, Results and telso-oc.ini in the
# user's data folder (core/analysis/ProgramFolder.h).
include(GNUInstallDirs)

foreach(program IN ITEMS telso-oc-cli telso-oc-cli-qt)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME telso-oc-an)
set(CPACK_PACKAGE_VENDOR "TELSO")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Analyser of the counting test «Оперативный счет»")
set(CPACK_PACKAGE_DESCRIPTION
  "TELSO.OC.An opens the result records of the counting test «Оперативный счет»\n\
(attention and working memory) and shows the analysis report and the chart of\n\
the five solving times; it saves the report as text, the chart as a GIF\n\
picture and the examination protocol as PDF. Also telso-oc-cli, the same\n\
analysis on the command line.")
set(CPACK_PACKAGE_CONTACT "TELSO.OC.An developers <telso-oc-an@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries from what the programs link; the report's fixed-pitch font
# ("Courier New") is Liberation Mono on Debian.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
