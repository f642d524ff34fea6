# The windows are tested on a private Xvfb display that the tests start; their
# screenshots stay in the build folder to be looked at.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_shell PRIVATE Qt6::Test)
target_compile_definitions(test_shell PRIVATE KESTROVAN_SHELL_SHOTS_DIR="${CMAKE_CURRENT_BINARY_DIR}/shell-screenshots")
set_target_properties(test_shell PROPERTIES AUTOMOC ON)
target_compile_definitions(test_shell PRIVATE KESTROVAN_SHELL_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shell")

# The panel's corners on a screen of 1.5 device pixels a point.
add_test(NAME shell.panelCornersOnAScaledScreen
  COMMAND test_shell --gtest_filter=PanelWindowTest.WithoutACompositorItsRoundedCornersShowTheBodyOrWhatLiesBehind)
set_tests_properties(shell.panelCornersOnAScaledScreen PROPERTIES LABELS shell ENVIRONMENT QT_SCALE_FACTOR=1.5)
