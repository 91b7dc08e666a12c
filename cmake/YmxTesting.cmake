# ymx_add_test(<name> SOURCES ... [LIBS ...] [XVFB] [WM] [LABELS ...])
# Builds one Qt Test executable and registers it with CTest. Tests run on the
# offscreen platform with a fixed locale; XVFB runs them in a real X server
# for what needs a real window (shape, moving, activation, real dialogs), and
# WM in one where a window manager (openbox) runs as well.
#
# LABELS sort the tests for `ctest -L`: unit (quick, offscreen, nothing but
# the code under test), gui (a real X server, a window manager or the real
# program's window) and reliability (crashes, faults, hostile files and
# input, two instances, installing). Without LABELS a test is gui under
# XVFB or WM and unit otherwise.
function(ymx_add_test name)
    cmake_parse_arguments(T "XVFB;WM" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ymx_testsupport Qt6::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env "LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC")
    if(NOT T_LABELS)
        if(T_XVFB OR T_WM)
            set(T_LABELS gui)
        else()
            set(T_LABELS unit)
        endif()
    endif()
    if(T_XVFB OR T_WM)
        set(command $<TARGET_FILE:${name}>)
        if(T_WM)
            set(command sh ${CMAKE_SOURCE_DIR}/cmake/with-window-manager.sh ${command})
        endif()
        add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" ${command})
        # xvfb-run -a can hand two servers started at once the same display.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};QT_QPA_PLATFORM=xcb" LABELS "xvfb;${T_LABELS}" RESOURCE_LOCK xvfb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}")
    endif()
endfunction()
