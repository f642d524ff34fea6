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

# panel_test_on_screens(<name> <filter> <scale>...): the tests <filter>
# selects, once on each screen of <scale> device pixels a point, as
# panel.<name><scale>.
function(panel_test_on_screens name filter)
  foreach(screen IN LISTS ARGN)
    add_test(NAME panel.${name}${screen} COMMAND test_panel --gtest_filter=${filter})
    set_tests_properties(panel.${name}${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
  endforeach()
endfunction()

# The tab bar's pixel face on a screen of 1.4 device pixels a point, the
# window drawn at that ratio, at the three text sizes.
add_test(NAME panel.pixelFaceOnAScaledScreen
  COMMAND test_panel --gtest_filter=PixelFaceTest.TheTabBarReadsAtEveryScale)
set_tests_properties(panel.pixelFaceOnAScaledScreen PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=1.4)

# Every text of the panel's main screens on screens of 1.25, 1.4, 1.5 and 2
# device pixels a point, at the three text sizes on each.
panel_test_on_screens(pixelFaceOnAScreenOf PixelFaceTest.EveryTextIsSizedOnTheCombinedScale 1.25 1.4 1.5 2)

# The panel's pictures on a screen of 2 device pixels a point.
add_test(NAME panel.picturesOnAScreenOfTwo
  COMMAND test_panel --gtest_filter=PanelViewsTest.EveryPictureFollowsThePanelsScale)
set_tests_properties(panel.picturesOnAScreenOfTwo PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=2)

# The History run lines and the share preview on screens of 1.5 and 2 device
# pixels a point.
panel_test_on_screens(historyAndShareOnAScreenOf PanelViewsTest.HistoryRunLinesShowTheStageAndTheLevel:PanelViewsTest.TheSharePreviewIsTheCardAveragedToItsDevicePixels 1.5 2)

# The battle stat values on screens of 1.25, 1.4 and 1.75 device pixels a point.
panel_test_on_screens(statValuesOnAScreenOf PixelFaceTest.TheBattleStatValuesShareOneSize 1.25 1.4 1.75)

# The settings switches on screens of 1.25, 1.4, 1.5, 1.75 and 2 device pixels a point.
panel_test_on_screens(switchesOnAScreenOf PanelViewsTest.TheSwitchesAreRoundAndWholeOnEveryScreen 1.25 1.4 1.5 1.75 2)

# The Settings pages, opened from the Battle tab, on screens of 1.4, 1.5, 1.75
# and 2 device pixels a point.
panel_test_on_screens(settingsOnAScreenOf PanelViewsTest.TheSettingsPagesSettleWhenOpenedFromAnotherTab 1.4 1.5 1.75 2)

# Every tab, Settings page and overlay of the whole panel opens without a
# warning on screens of 1.25, 1.4, 1.5, 1.75 and 2 device pixels a point (the
# plain run takes a screen of 1), at the three text sizes on each.
panel_test_on_screens(everyPageOnAScreenOf PanelViewsTest.EveryTabPageAndOverlayOpensQuietlyOnThisScreen 1.25 1.4 1.5 1.75 2)
