# Format and lint targets. clang-format is pinned to one version (the set-up
# installs it), because two versions format the same file differently.
#   format        rewrites every C++ file in place
#   format-check  fails on a file that format would change (CI runs it)
#   tidy          clang-tidy over the C++ files changed since YMX_TIDY_BASE
find_program(YMX_CLANG_FORMAT NAMES clang-format-14)
find_program(YMX_CLANG_TIDY NAMES clang-tidy-14)
set(YMX_TIDY_BASE "main" CACHE STRING "The commit the tidy target checks changes against")

set(style_script ${CMAKE_SOURCE_DIR}/scripts/codestyle.sh)
if(YMX_CLANG_FORMAT)
    add_custom_target(format
        COMMAND ${style_script} format ${YMX_CLANG_FORMAT}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM USES_TERMINAL)
    add_custom_target(format-check
        COMMAND ${style_script} format-check ${YMX_CLANG_FORMAT}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM USES_TERMINAL)
endif()
if(YMX_CLANG_TIDY)
    add_custom_target(tidy
        COMMAND ${style_script} tidy ${YMX_CLANG_TIDY} ${CMAKE_BINARY_DIR} ${YMX_TIDY_BASE}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM USES_TERMINAL)
endif()
