# The look keys are held to the hero palette of the art pipeline.
target_link_libraries(test_text PRIVATE Kestrovan::hibit)
