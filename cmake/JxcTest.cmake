# jxc_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS label...])
# Builds a GoogleTest executable and registers its cases with ctest. The cases
# carry the labels of their folder under tests/ (tests/CMakeLists.txt).
function(jxc_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Tests may reach across layers (fixtures, helpers under tests/): they see
  # the whole tree.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    JXC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Labels of its own (besides its folder's): "stress" for a bounded run of
  # several processes.
  if(T_LABELS)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}" TIMEOUT 300)
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  # Every test program, for the check that no two share a test suite name.
  set_property(GLOBAL APPEND PROPERTY JXC_TEST_PROGRAMS ${T_NAME})
endfunction()
