# tessary_module(<path under src> [DEPS <modules>...] [LIBS <libraries>...])
#
# Builds src/<path>/*.cpp into the static library tessary_<path with _> and,
# when tests/<path>/ holds sources, the test executable test_<path with _>
# registered with CTest. DEPS name other modules by path (platform/math);
# LIBS are plain link libraries or imported targets.
set(TESSARY_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12's optimiser reports these inside libstdc++ containers at -O2/-O3 (known false positives).
  list(APPEND TESSARY_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

function(tessary_target_name out path)
  string(REPLACE "/" "_" name "${path}")
  set(${out} "tessary_${name}" PARENT_SCOPE)
endfunction()

function(tessary_module path)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  tessary_target_name(target ${path})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${path}/*.cpp)
  set(deps)
  foreach(dep IN LISTS M_DEPS)
    tessary_target_name(dep_target ${dep})
    list(APPEND deps ${dep_target})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${TESSARY_WARNINGS})
    target_link_libraries(${target} PUBLIC ${deps} ${M_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${deps} ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TESSARY_MODULES ${target})
  set_property(GLOBAL APPEND PROPERTY TESSARY_MODULE_PATHS ${path})
  set_property(GLOBAL PROPERTY "TESSARY_DEPS_${path}" ${M_DEPS})

  if(TESSARY_TESTS)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${path}/*.cpp)
    if(test_sources)
      string(REPLACE "tessary_" "test_" test_target ${target})
      add_executable(${test_target} ${test_sources} ${PROJECT_SOURCE_DIR}/tests/support/TsanSuppressions.cpp)
      target_compile_options(${test_target} PRIVATE ${TESSARY_WARNINGS})
      target_include_directories(${test_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      target_link_libraries(${test_target} PRIVATE ${target} ${M_TEST_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${test_target} PRIVATE
        TESSARY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TESSARY_BINARY_DIR="${PROJECT_BINARY_DIR}")
      gtest_discover_tests(${test_target}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        PROPERTIES LABELS "${path}")
    endif()
  endif()
endfunction()

