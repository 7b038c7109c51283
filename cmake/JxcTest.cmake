# jxc_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SQLITE_ONLY "reason"]
#              [LABELS label...])
# Builds a GoogleTest executable and registers its cases with ctest twice: on
# SQLite, and on PostgreSQL with the prefix "postgresql:" (the test support
# takes the engine from JXC_TEST_ENGINE, the server from JXC_TEST_SERVER:
# tests/support/test_database.h). The cases carry the labels of their folder
# under tests/ (tests/CMakeLists.txt); the PostgreSQL ones also "postgresql".
# Every program runs on both engines: a new one needs nothing more. A case
# on the server is given 300 seconds: a loop that retries a statement the
# server's aborted transaction keeps failing ends there.
# SQLITE_ONLY "reason": a program of SQLite's own machinery (the database
# file, its log, its pages), its cases registered on SQLite alone with the
# label "sqlite_only"; its server registration is one entry,
# "postgresql:<name>", that skips saying the reason. A reason is required.
# LABELS: labels of its own besides its folder's ("stress" for a bounded run
# of several processes, given 300 seconds).
function(jxc_add_test)
  cmake_parse_arguments(T "" "NAME;SQLITE_ONLY" "SOURCES;LIBS;LABELS" ${ARGN})
  if(DEFINED T_SQLITE_ONLY AND T_SQLITE_ONLY STREQUAL "")
    message(FATAL_ERROR "jxc_add_test(${T_NAME}): SQLITE_ONLY needs its reason")
  endif()
  if("SQLITE_ONLY" IN_LIST T_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "jxc_add_test(${T_NAME}): SQLITE_ONLY needs its reason")
  endif()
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
  if(T_SQLITE_ONLY)
    jxc_sqlite_only_server_entry(${T_NAME} "${T_SQLITE_ONLY}" "${T_LABELS}")
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST TEST_PREFIX "postgresql:"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "JXC_TEST_ENGINE=set:postgresql"
                 LABELS "postgresql;${T_LABELS}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                 TIMEOUT 300)
  endif()
  # Every test program, for the check that no two share a test suite name.
  set_property(GLOBAL APPEND PROPERTY JXC_TEST_PROGRAMS ${T_NAME})
endfunction()

# jxc_sqlite_only_server_entry(NAME "reason" "labels")
# The server registration of a test of SQLite's own, NAME (a program of
# jxc_add_test, or a test added by hand, labelled sqlite_only): one entry,
# "postgresql:NAME", that skips saying the reason (scripts/check_test_engines
# wants it and its reason).
function(jxc_sqlite_only_server_entry name reason labels)
  if(reason STREQUAL "")
    message(FATAL_ERROR "${name}: a test of SQLite alone needs its reason")
  endif()
  add_test(NAME postgresql:${name}
    COMMAND ${CMAKE_COMMAND} -E echo "[  SKIPPED ] SQLite only: ${reason}")
  set_tests_properties(postgresql:${name} PROPERTIES
    LABELS "postgresql;sqlite_only;${labels}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
