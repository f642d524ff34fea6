# The views load from the panel's static QML plugin.
find_package(Qt6 REQUIRED COMPONENTS Test Quick Qml QmlTools)
target_link_libraries(test_panel PRIVATE kestrovan_panel_qml Qt6::Test Qt6::Quick Qt6::Qml)

# The panel's QML passes the linter without a warning, against the module's
# own type information.
file(GLOB panel_qml_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/panel/qml/*.qml)
add_test(NAME panel.qmllint
  COMMAND $<TARGET_FILE:Qt6::qmllint> --bare -I ${CMAKE_BINARY_DIR}/qml -I ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}
    ${panel_qml_files})
set_tests_properties(panel.qmllint PROPERTIES LABELS panel)

# The tab bar's pixel face on a screen of 1.4 device pixels a point, the
# window drawn at that ratio, at the three text sizes.
add_test(NAME panel.pixelFaceOnAScaledScreen
  COMMAND test_panel --gtest_filter=PixelFaceTest.TheTabBarReadsAtEveryScale)
set_tests_properties(panel.pixelFaceOnAScaledScreen PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=1.4)
