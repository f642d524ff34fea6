# The longest tests start first, so that a run on few processors does not end
# on one of them alone while the others stand idle (ctest orders by COST until
# it has timings of its own). The costs are their seconds in a sanitized run
# on two processors. Read by ctest after the test programs' lists, which is
# when their tests exist; a name no program has is passed over.
set_tests_properties([=[MenuOpen.UnderOpenboxAndTint2ThePanelOpenedFromTheMenuStaysOpenWithTheKeyboard]=] PROPERTIES COST 70)
set_tests_properties([=[EngineLongRun.*]=] PROPERTIES COST 50)
set_tests_properties([=[PanelViewsTest.EveryViewLoadsWithoutWarningsAtEveryScale]=] PROPERTIES COST 30)
set_tests_properties([=[WindowManagerChangeTest.xfwm4ReplacedTwentyTimesLeavesTheStripOnTopAndItsHoverOpensThePanel]=] PROPERTIES COST 27)
set_tests_properties([=[BattleStageLong.*]=] PROPERTIES COST 26)
set_tests_properties([=[GameLongRunTest.*]=] PROPERTIES COST 17)
set_tests_properties([=[PixelFaceTest.EveryScreenReadsOnAScreenOfOnePointFour]=] PROPERTIES COST 12)
