# The launcher entry must be one the desktop's menus accept.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
add_test(NAME desktop_entry_is_valid
  COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/resources/desktop/kestrovan.desktop)
set_tests_properties(desktop_entry_is_valid PROPERTIES LABELS app)
