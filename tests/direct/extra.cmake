# The edition's tests serve a feed over TLS from a local server and draw its
# windows off screen.
find_package(Qt6 REQUIRED COMPONENTS Network Quick)
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(test_direct PRIVATE Qt6::Network Qt6::Quick OpenSSL::Crypto)
set_target_properties(test_direct PROPERTIES AUTOMOC ON)
