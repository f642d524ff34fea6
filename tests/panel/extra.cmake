# The views load from the panel's static QML plugin.
target_link_libraries(test_panel PRIVATE kestrovan_panelplugin)
