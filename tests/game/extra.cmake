# The day-long test drives the game through an Activity, as the program does.
target_link_libraries(test_game PRIVATE Kestrovan::focus)
