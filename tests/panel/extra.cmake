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

# Every text of the panel's main screens on screens of 1.25, 1.4, 1.5 and 2
# device pixels a point, at the three text sizes on each.
foreach(screen 1.25 1.4 1.5 2)
  add_test(NAME panel.pixelFaceOnAScreenOf${screen}
    COMMAND test_panel --gtest_filter=PixelFaceTest.EveryTextIsSizedOnTheCombinedScale)
  set_tests_properties(panel.pixelFaceOnAScreenOf${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
endforeach()

# The panel's pictures on a screen of 2 device pixels a point.
add_test(NAME panel.picturesOnAScreenOfTwo
  COMMAND test_panel --gtest_filter=PanelViewsTest.EveryPictureFollowsThePanelsScale)
set_tests_properties(panel.picturesOnAScreenOfTwo PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=2)

# The History run lines and the share preview on screens of 1.5 and 2 device
# pixels a point.
foreach(screen 1.5 2)
  add_test(NAME panel.historyAndShareOnAScreenOf${screen}
    COMMAND test_panel --gtest_filter=PanelViewsTest.HistoryRunLinesShowTheStageAndTheLevel:PanelViewsTest.TheSharePreviewIsTheCardAveragedToItsDevicePixels)
  set_tests_properties(panel.historyAndShareOnAScreenOf${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
endforeach()

# The battle stat values on screens of 1.25, 1.4 and 1.75 device pixels a point.
foreach(screen 1.25 1.4 1.75)
  add_test(NAME panel.statValuesOnAScreenOf${screen}
    COMMAND test_panel --gtest_filter=PixelFaceTest.TheBattleStatValuesShareOneSize)
  set_tests_properties(panel.statValuesOnAScreenOf${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
endforeach()

# The settings switches on screens of 1.25, 1.4, 1.5, 1.75 and 2 device pixels a point.
foreach(screen 1.25 1.4 1.5 1.75 2)
  add_test(NAME panel.switchesOnAScreenOf${screen}
    COMMAND test_panel --gtest_filter=PanelViewsTest.TheSwitchesAreRoundAndWholeOnEveryScreen)
  set_tests_properties(panel.switchesOnAScreenOf${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
endforeach()

# The Settings pages, opened from the Battle tab, on screens of 1.4, 1.5, 1.75
# and 2 device pixels a point.
foreach(screen 1.4 1.5 1.75 2)
  add_test(NAME panel.settingsOnAScreenOf${screen}
    COMMAND test_panel --gtest_filter=PanelViewsTest.TheSettingsPagesSettleWhenOpenedFromAnotherTab)
  set_tests_properties(panel.settingsOnAScreenOf${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
endforeach()

# Every tab, Settings page and overlay of the whole panel opens without a
# warning on screens of 1.25, 1.4, 1.5, 1.75 and 2 device pixels a point (the
# plain run takes a screen of 1), at the three text sizes on each.
foreach(screen 1.25 1.4 1.5 1.75 2)
  add_test(NAME panel.everyPageOnAScreenOf${screen}
    COMMAND test_panel --gtest_filter=PanelViewsTest.EveryTabPageAndOverlayOpensQuietlyOnThisScreen)
  set_tests_properties(panel.everyPageOnAScreenOf${screen} PROPERTIES LABELS panel ENVIRONMENT QT_SCALE_FACTOR=${screen})
endforeach()
