# The views load from the panel's static QML plugin.
target_link_libraries(test_panel PRIVATE kestrovan_panelplugin)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_panel PRIVATE Qt6::Test)
