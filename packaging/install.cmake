# Install rules and the release target; included from the top-level CMakeLists.txt once the
# program's target exists. An update replaces the installed program in place, so install into
# a prefix the user can write (README "Installing").
include(GNUInstallDirs)
install(TARGETS arkvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(side IN LISTS ARKVEL_ICON_SIZES)
  install(FILES ${ARKVEL_ICON_DIR}/icon-${side}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps RENAME local.arkvel.control.png)
endforeach()
install(CODE "
  set(ARKVEL_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/local.arkvel.control.desktop.in\")
  set(ARKVEL_DESKTOP_DIR \"${PROJECT_BINARY_DIR}/desktop-entry\")
  set(ARKVEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(ARKVEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/desktop_entry.cmake)

# `cmake --build <build> --target release`: the archive the feed serves, in <build>/release;
# with RELEASE_SIGNING_KEY also its signature in the feed's form (<archive>.sig).
set(RELEASE_SIGNING_KEY "" CACHE FILEPATH "minisign secret key file that signs the release archive (optional)")
arkvel_release_target(release arkvel ${PROJECT_BINARY_DIR}/release "${RELEASE_SIGNING_KEY}")

if(BUILD_TESTING)
  find_program(ARKVEL_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(NOT ARKVEL_DESKTOP_FILE_VALIDATE)
    set(ARKVEL_DESKTOP_FILE_VALIDATE "")  # the test then fails saying so
  endif()
  add_test(NAME install_layout COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
    -DVALIDATE=${ARKVEL_DESKTOP_FILE_VALIDATE} -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
  set_tests_properties(install_layout PROPERTIES LABELS integration TIMEOUT 120)
endif()
