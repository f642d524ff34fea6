# The tests run the program as installed into a scratch prefix.
add_dependencies(test_program kestrovan)
target_compile_definitions(test_program PRIVATE KESTROVAN_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KESTROVAN_CMAKE="${CMAKE_COMMAND}" KESTROVAN_GAME_PROGRAM="$<TARGET_FILE:kestrovan>")
# The run on a private X display: its screenshots stay in the output folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_program PRIVATE Qt6::Test)
target_compile_definitions(test_program PRIVATE KESTROVAN_SHELL_SHOTS_DIR="${CMAKE_CURRENT_BINARY_DIR}/program-output")
# The panel's release test makes the game's panel: its views load from the
# panel's static QML plugin.
target_link_libraries(test_program PRIVATE kestrovan_panel_qml)
