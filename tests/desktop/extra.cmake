# A local TCP server stands in for a GPS receiver in the location tests.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(test_desktop PRIVATE Qt6::Network)

# The X11 sources run against a private Xvfb in programs of their own: they
# need a QGuiApplication, where the tests above share a QCoreApplication. One
# program runs without a window manager, the other under openbox.
find_package(Qt6 REQUIRED COMPONENTS Gui)
foreach(program x11 x11wm)
  file(GLOB x11_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/${program}/*.cpp)
  add_executable(test_desktop_${program} ${x11_sources})
  target_include_directories(test_desktop_${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
  target_link_libraries(test_desktop_${program} PRIVATE Kestrovan::desktop Kestrovan::placement Qt6::Gui
    GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(test_desktop_${program} PROPERTIES LABELS desktop DISCOVERY_TIMEOUT 60)
endforeach()
