# The edition's tests serve a feed over TLS from a local server, some of it
# deflated, and draw its windows and dialogs off screen.
find_package(Qt6 REQUIRED COMPONENTS Network Quick Widgets)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(test_direct PRIVATE Qt6::Network Qt6::Quick Qt6::Widgets OpenSSL::Crypto ZLIB::ZLIB)
set_target_properties(test_direct PROPERTIES AUTOMOC ON)
# The maker's signing tool is tried as the maker runs it.
target_compile_definitions(test_direct PRIVATE KESTROVAN_TOOLS_DIR="${CMAKE_SOURCE_DIR}/tools")

# The edition's pages draw with the panel's views (its static QML module), and
# any warning its pages and windows print fails the test that showed them.
target_link_libraries(test_direct PRIVATE kestrovan_panel_qml)
target_sources(test_direct PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/panel/QmlWarningGuard.cpp)
