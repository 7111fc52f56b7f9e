# Checks of the tree as a whole (cmake/tree_check.py says what each does).
#
# The suite leaves the checkout as it found it: the first test takes the
# checkout's status, the last compares. Every test of the suite requires
# the fixture (vok_test and vok_fuzzer give their tests VOK_TREE_FIXTURE),
# so ctest runs the snapshot before any of them and the comparison after
# all, with -j and -R alike.
add_test(NAME Tree.StatusBeforeTheTests
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py snapshot ${CMAKE_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/tree-status-before.txt)
add_test(NAME Tree.TheTestsLeaveTheCheckoutAsTheyFoundIt
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py compare ${CMAKE_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/tree-status-before.txt)
set_tests_properties(Tree.StatusBeforeTheTests PROPERTIES FIXTURES_SETUP ${VOK_TREE_FIXTURE})
set_tests_properties(Tree.TheTestsLeaveTheCheckoutAsTheyFoundIt
                     PROPERTIES FIXTURES_CLEANUP ${VOK_TREE_FIXTURE} SKIP_REGULAR_EXPRESSION "skipped: ")

# No source calls a section of the design documents by its name.
add_test(NAME Tree.NoSourceNamesTheDocumentsSections
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py names ${CMAKE_SOURCE_DIR})
# Every link list that ARCHITECTURE.md states is the committed graph's.
add_test(NAME Architecture.EveryLinkListIsTheGraphs
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py links ${CMAKE_SOURCE_DIR})

# No source of the tree passes 1,500 lines.
add_test(NAME Tree.NoSourcePasses1500Lines
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py files ${CMAKE_SOURCE_DIR} 1500)
# No function of the developer tool passes 300 lines.
add_test(NAME Tree.NoFunctionOfTheToolPasses300Lines
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py functions ${CMAKE_SOURCE_DIR} tools/vokdev
                 300)

# plexmor closes its VPF tables through their handles only.
add_test(NAME Tree.PlexmorClosesTablesThroughTheirHandles
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py calls ${CMAKE_SOURCE_DIR} app/plexmor
                 vpf_close_table app/plexmor/vpf/include/vpf/vpf_table.hpp)

# The checks above find the faults they are there for.
add_test(NAME Tree.ChecksFindTheirFaults COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tree_check.py selftest)

set_tests_properties(Tree.NoSourceNamesTheDocumentsSections Tree.NoFunctionOfTheToolPasses300Lines
                     Tree.NoSourcePasses1500Lines Tree.PlexmorClosesTablesThroughTheirHandles
                     Architecture.EveryLinkListIsTheGraphs Tree.ChecksFindTheirFaults
                     LibraryGraph.TheCommittedGraphIsTheBuilds Layering.IncludesFollowTheLibraryGraph
                     Architecture.EveryFolderOfTheTreeIsNamed Installation.InstalledProgramsRunTheRoundTrips
                     Installation.ThePackageDeclaresItsDependenciesAndRuns
                     PROPERTIES FIXTURES_REQUIRED ${VOK_TREE_FIXTURE})
