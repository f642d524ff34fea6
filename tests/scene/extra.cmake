# These files open the scene's command namespace for the whole file; in a unity
# batch that would reach the files after them (command::SpiritAttack against
# core's SpiritAttack), so they build on their own.
set_source_files_properties(
  ${dir}/BattlePlanTest.cpp ${dir}/BattleStageTest.cpp ${dir}/ChoreographerTest.cpp ${dir}/SceneCommandTest.cpp
  TARGET_DIRECTORY test_${module}
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
