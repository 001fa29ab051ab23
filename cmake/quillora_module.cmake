# A module is one folder of sources built as one static library. Sources are
# globbed so that adding a component never means editing a list elsewhere.
# FLAT leaves out subfolders, for a module whose subfolder is a module of its own.
function(quillora_module name)
  cmake_parse_arguments(ARG "FLAT" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  if(QUILLORA_UNITY_MODULES)
    # GCC takes every source after the first in such a file for a header and
    # would warn that its types use the anonymous namespace, which in a source
    # file is what it is for.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quillora_check_includes(${name})
endfunction()

# One test executable per folder of tests; each test case becomes a CTest entry.
# THREADS marks tests that run threads of their own (workers, servers, audio):
# the thread sanitizer's run of CI builds and runs only those (label "threads").
function(quillora_test name)
  cmake_parse_arguments(ARG "THREADS;SERIAL" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The suppressions must be linked into each test executable to take effect.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/tsan_suppressions.cpp
                 ${PROJECT_SOURCE_DIR}/tests/support/lsan_suppressions.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gmock GTest::gtest_main)
  # Test sources are compiled a few at a time: each one spends most of its
  # compile on the same heavy headers (GoogleTest, JSON, the HTTP library).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  quillora_check_includes(${name})
  set(labels "")
  if(ARG_THREADS)
    set(labels LABELS threads)
    set_property(GLOBAL APPEND PROPERTY QUILLORA_THREADED_TESTS ${name})
  endif()
  # SERIAL: tests that run whole phones (processes, rendering) would starve
  # each other on a small machine; they run one at a time.
  set(serial "")
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QUILLORA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${labels} ${serial})
endfunction()

# Every subfolder with a CMakeLists.txt is a module; new ones join without
# edits in the folder above.
function(quillora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The include check (tests/layers) holds every source file of the target's
# folder to the target's link line: a file may include its own folder's headers
# and those of the targets it links, directly or through their public links.
# Targets made with quillora_module or quillora_test are checked already.
function(quillora_check_includes target)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_CHECKED_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY QUILLORA_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Writes what the include check reads, one target a line:
# name <tab> folder <tab> linked targets <tab> publicly linked targets.
# Called once all targets exist.
function(quillora_write_include_rules file)
  get_property(targets GLOBAL PROPERTY QUILLORA_CHECKED_TARGETS)
  set(lines "")
  foreach(target ${targets})
    get_target_property(dir ${target} QUILLORA_SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL INTERFACE_LIBRARY)
      set(linked ${public})
    else()
      get_target_property(linked ${target} LINK_LIBRARIES)
    endif()
    set(fields "")
    foreach(list linked public)
      set(kept "")
      foreach(dep ${${list}})
        # Private links of a static library show up as $<LINK_ONLY:...> and
        # give no headers to the dependents.
        if(dep IN_LIST targets)
          list(APPEND kept ${dep})
        endif()
      endforeach()
      list(JOIN kept "," kept)
      string(APPEND fields "\t${kept}")
    endforeach()
    string(APPEND lines "${target}\t${dir}${fields}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()

# `threaded_tests` builds every test executable marked THREADS.
function(quillora_add_threaded_tests_target)
  get_property(tests GLOBAL PROPERTY QUILLORA_THREADED_TESTS)
  add_custom_target(threaded_tests)
  if(tests)
    add_dependencies(threaded_tests ${tests})
  endif()
endfunction()
