# The layers of src/, from the bottom. A layer may use only the layers before it
# in this list; kv_layer links exactly those it names, and the layering test
# (cmake/CheckLayers.cmake) fails when a source includes a header from above.
set(KV_LAYERS engine skeleton platform framework data painting geometry shell scenes)

# kv_layer(<name> [DEPS <lower layers and libraries>...])
# Collects src/<name>/**/*.cpp into a static library named kv_<name>.
function(kv_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp ${PROJECT_SOURCE_DIR}/src/${name}/*.c)
    if(sources)
        add_library(kv_${name} STATIC ${sources})
        target_include_directories(kv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(kv_${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(kv_${name} INTERFACE)
        target_include_directories(kv_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(kv_${name} INTERFACE ${ARG_DEPS})
    endif()
    add_library(kv::${name} ALIAS kv_${name})
endfunction()

# kv_test_binary(<layer> [LIB <library>] [DEPS ...]): tests/<layer>/**/*.cpp into
# <layer>_tests, linked with LIB (default kv::<layer>).
function(kv_test_binary layer)
    cmake_parse_arguments(ARG "" "LIB" "DEPS" ${ARGN})
    if(NOT ARG_LIB)
        set(ARG_LIB kv::${layer})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${layer}/*.cpp)
    # tests/<layer>/jvm/ holds tests that start a JVM: they get a binary of their own.
    list(FILTER sources EXCLUDE REGEX "/tests/${layer}/jvm/")
    if(NOT sources)
        return()
    endif()
    add_executable(${layer}_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    target_include_directories(${layer}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${layer}_tests PRIVATE ${ARG_LIB} ${ARG_DEPS} kv_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests(${layer}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${layer})
endfunction()

# kv_bench_binary(<layer> [DEPS ...]): bench/<layer>/**/*.cpp into <layer>_bench.
function(kv_bench_binary layer)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/${layer}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${layer}_bench ${sources})
    target_include_directories(${layer}_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${layer}_bench PRIVATE kv::${layer} ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY KV_BENCH_TARGETS ${layer}_bench)
endfunction()
