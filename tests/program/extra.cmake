# The tests run the program as installed into a scratch prefix.
add_dependencies(test_program kestrovan)
target_compile_definitions(test_program PRIVATE KESTROVAN_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KESTROVAN_CMAKE="${CMAKE_COMMAND}" KESTROVAN_PROGRAM_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/program-output")
