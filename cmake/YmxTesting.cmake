# ymx_add_test(<name> SOURCES ... [LIBS ...] [XVFB] [WM] [WMS <wm>...] [ATSPI]
#              [LABELS ...])
# Builds one Qt Test executable and registers it with CTest. Tests run on the
# offscreen platform with a fixed locale; XVFB runs them in a real X server
# for what needs a real window (shape, moving, activation, real dialogs), and
# WM in one where a window manager (openbox) runs as well. WMS runs the test
# once under each window manager named (openbox, icewm), as <name>-<wm>.
# ATSPI gives the test (under XVFB) a session bus of its own, on which the
# desktop's accessibility bus starts when asked for, and switches Qt's
# accessibility on.
#
# Every test has a settings folder of its own (XDG_CONFIG_HOME), so none
# reads or writes the user's settings or another test's; a test that needs
# settings fresh for each run still points it at a temporary folder.
#
# LABELS sort the tests for `ctest -L`: unit (quick, offscreen, nothing but
# the code under test), gui (a real X server, a window manager or the real
# program's window) and reliability (crashes, faults, hostile files and
# input, two instances, installing). Without LABELS a test is gui under
# XVFB, WM or WMS and unit otherwise.
function(ymx_add_test name)
    cmake_parse_arguments(T "XVFB;WM;ATSPI" "" "SOURCES;LIBS;WMS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ymx_testsupport Qt6::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env "LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/settings/${name}")
    if(NOT T_LABELS)
        if(T_XVFB OR T_WM OR T_WMS)
            set(T_LABELS gui)
        else()
            set(T_LABELS unit)
        endif()
    endif()
    if(T_XVFB OR T_WM OR T_WMS)
        set(command $<TARGET_FILE:${name}>)
        set(xenv "${env};QT_QPA_PLATFORM=xcb")
        if(T_ATSPI)
            set(command dbus-run-session -- ${command})
            set(xenv "${xenv};QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")
        endif()
        set(xvfb xvfb-run -a -s "-screen 0 1280x1024x24")
        set(under sh ${CMAKE_SOURCE_DIR}/cmake/with-window-manager.sh --wm)
        if(T_WMS)
            set(runs)
            foreach(wm IN LISTS T_WMS)
                add_test(NAME ${name}-${wm} COMMAND ${xvfb} ${under} ${wm} ${command})
                list(APPEND runs ${name}-${wm})
            endforeach()
        elseif(T_WM)
            add_test(NAME ${name} COMMAND ${xvfb} ${under} openbox ${command})
            set(runs ${name})
        else()
            add_test(NAME ${name} COMMAND ${xvfb} ${command})
            set(runs ${name})
        endif()
        # xvfb-run -a can hand two servers started at once the same display.
        set_tests_properties(${runs} PROPERTIES ENVIRONMENT "${xenv}" LABELS "xvfb;${T_LABELS}" RESOURCE_LOCK xvfb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}")
    endif()
endfunction()
