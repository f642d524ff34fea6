# A local TCP server stands in for a GPS receiver in the location tests.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(test_desktop PRIVATE Qt6::Network)
