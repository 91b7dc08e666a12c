# ymx_add_test(<name> SOURCES ... [LIBS ...] [XVFB] [WM])
# Builds one Qt Test executable and registers it with CTest. Tests run on the
# offscreen platform with a fixed locale; XVFB runs them in a real X server
# for what needs a real window (shape, moving, activation, real dialogs), and
# WM in one where a window manager (openbox) runs as well.
function(ymx_add_test name)
    cmake_parse_arguments(T "XVFB;WM" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ymx_testsupport Qt6::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env "LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC")
    if(T_XVFB OR T_WM)
        set(command $<TARGET_FILE:${name}>)
        if(T_WM)
            set(command sh ${CMAKE_SOURCE_DIR}/cmake/with-window-manager.sh ${command})
        endif()
        add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" ${command})
        # xvfb-run -a can hand two servers started at once the same display.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};QT_QPA_PLATFORM=xcb" LABELS xvfb RESOURCE_LOCK xvfb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
