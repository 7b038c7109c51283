# jxc_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SQLITE_ONLY] [LABELS label...])
# Builds a GoogleTest executable and registers its cases with ctest twice: on
# SQLite, and on PostgreSQL with the prefix "postgresql:" (the test support
# takes the engine from JXC_TEST_ENGINE, the server from JXC_TEST_SERVER:
# tests/support/test_database.h). The cases carry the labels of their folder
# under tests/ (tests/CMakeLists.txt); the PostgreSQL ones also "postgresql"
# when their folder or the program is in JXC_POSTGRESQL_READY, else "postgresql_pending"
# (scripts/test leaves those out until their SQL runs on both engines). A case
# on the server is given 300 seconds: a loop that retries a statement the
# server's aborted transaction keeps failing ends there.
# SQLITE_ONLY: a program of SQLite's own machinery (the database file, its
# log, its pages), registered on SQLite alone with the label "sqlite_only".
# LABELS: labels of its own besides its folder's ("stress" for a bounded run
# of several processes, given 300 seconds).
function(jxc_add_test)
  cmake_parse_arguments(T "SQLITE_ONLY" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} PostgreSQL::PostgreSQL GTest::gtest
                                          GTest::gtest_main)
  # Tests may reach across layers (fixtures, helpers under tests/): they see
  # the whole tree.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    JXC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(own_labels ${T_LABELS})
  if(T_SQLITE_ONLY)
    list(APPEND own_labels sqlite_only)
  endif()
  set(own_properties "")
  if(own_labels)
    set(own_properties LABELS "${own_labels}")
  endif()
  if(T_LABELS)
    list(APPEND own_properties TIMEOUT 300)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${own_properties})
  if(NOT T_SQLITE_ONLY)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    if(folder IN_LIST JXC_POSTGRESQL_READY OR T_NAME IN_LIST JXC_POSTGRESQL_READY)
      set(engine postgresql)
    else()
      set(engine postgresql_pending)
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST TEST_PREFIX "postgresql:"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "JXC_TEST_ENGINE=set:${engine}"
                 LABELS "${engine};${T_LABELS}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                 TIMEOUT 300)
  endif()
  # Every test program, for the check that no two share a test suite name.
  set_property(GLOBAL APPEND PROPERTY JXC_TEST_PROGRAMS ${T_NAME})
endfunction()
