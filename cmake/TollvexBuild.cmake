# Settings every target of ours shares: language level, warnings, Qt hygiene.
add_library(tollvex_build INTERFACE)
target_compile_features(tollvex_build INTERFACE cxx_std_20)
target_compile_options(tollvex_build INTERFACE -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(tollvex_build INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS
    TOLLVEX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    TOLLVEX_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    TOLLVEX_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(TOLLVEX_WERROR)
    # CI builds this way: a new warning in our code fails the build instead of scrolling past.
    target_compile_options(tollvex_build INTERFACE -Werror)
endif()
if(TOLLVEX_SANITIZE)
    # A finding ends the program, so a test that provokes one fails.
    target_compile_options(tollvex_build INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
    target_link_options(tollvex_build INTERFACE -fsanitize=address,undefined)
endif()

# tollvex_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS l...] [TIMEOUT s])
# One executable per test program, run headless by CTest.
function(tollvex_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tollvex_build tollvex_test_support ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOLLVEX_TEST_PYTHON=/usr/bin/python3;TOLLVEX_TEST_FTP_SERVER=${PROJECT_SOURCE_DIR}/tests/support/ftp_server.py")
endfunction()
