# The installed package under test, beside .ci/checks/41-package.sh: at test time the build is
# installed into consumer-prefix/ of the build tree, then the consumer programs of
# tests/consumer are configured against that prefix with find_package, built and run, all below
# the build tree. Not in a sanitizer tree, whose libraries would need the sanitizer runtime in the
# consumer first, nor when cross-compiling.
set(_vexlo_prefix ${PROJECT_BINARY_DIR}/consumer-prefix)

# Installed into an empty prefix each time: install skips a file whose time stamp is within a
# second of its installed copy's, so an edit made right after an install would otherwise go
# unchecked, and a file the build no longer installs would linger.
add_test(NAME package.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_vexlo_prefix})
set_tests_properties(package.clean PROPERTIES FIXTURES_SETUP vexlo_package_clean)
add_test(NAME package.install
         COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${_vexlo_prefix})
set_tests_properties(package.install PROPERTIES FIXTURES_SETUP vexlo_package
                                                FIXTURES_REQUIRED vexlo_package_clean TIMEOUT 60)

add_test(
  NAME package.consumer
  COMMAND
    ${CMAKE_CTEST_COMMAND} --build-and-test ${PROJECT_SOURCE_DIR}/tests/consumer
    ${PROJECT_BINARY_DIR}/consumer-build --build-generator ${CMAKE_GENERATOR}
    --build-makeprogram ${CMAKE_MAKE_PROGRAM}
    --build-options -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                    -DCMAKE_PREFIX_PATH=${_vexlo_prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DVEXLO_REQUIRE_C_INTERFACE=ON
    --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure)
set_tests_properties(package.consumer PROPERTIES FIXTURES_REQUIRED vexlo_package TIMEOUT 300)

# The installed headers cannot pick up a user's file or clash with a user's include guard:
# each includes the others by a path beside itself, and every header of the tree has a guard
# with the project's prefix (tests/consumer/check_headers.py says what to change).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME package.headers
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/consumer/check_headers.py
                   --installed ${_vexlo_prefix}/${VEXLO_INSTALL_INCLUDEDIR} --tree ${PROJECT_SOURCE_DIR})
  set_tests_properties(package.headers PROPERTIES FIXTURES_REQUIRED vexlo_package TIMEOUT 60)
endif()

# The installed server runs from the prefix (its RUNPATH finds the installed libraries) and has
# its manual page beside it.
add_test(NAME package.server COMMAND ${_vexlo_prefix}/${CMAKE_INSTALL_BINDIR}/vexlo-browsed --help)
set_tests_properties(package.server PROPERTIES FIXTURES_REQUIRED vexlo_package TIMEOUT 60
                                               PASS_REGULAR_EXPRESSION "--dev-root DIR")
add_test(NAME package.server-manual
         COMMAND ${CMAKE_COMMAND} -E cat ${_vexlo_prefix}/${CMAKE_INSTALL_MANDIR}/man8/vexlo-browsed.8)
set_tests_properties(package.server-manual PROPERTIES FIXTURES_REQUIRED vexlo_package TIMEOUT 60
                                                      PASS_REGULAR_EXPRESSION "^[^@]*\\.TH VEXLO-BROWSED 8 \"\" \"VexloCommon [0-9]")
