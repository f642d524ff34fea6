# The file keys' digest is checked against the system's crypto library.
find_package(OpenSSL REQUIRED)
target_link_libraries(test_agents PRIVATE OpenSSL::Crypto)
