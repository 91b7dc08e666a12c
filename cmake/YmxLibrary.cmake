# ymx_public_headers(<target> <prefix> [<folder>])
# Others include the target's headers as "<prefix>/<file>.h"; they live in
# <folder>, by default the current source folder. Each library
# gets an include root that holds only itself (a link to its folder), so code
# that does not link a library cannot include its headers either: the layers
# of the design table are enforced by the compiler, not by review.
function(ymx_public_headers target prefix)
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGC GREATER 2)
        cmake_path(ABSOLUTE_PATH ARGV2 BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE folder)
    endif()
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${prefix})
        file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
