# The Windows medium, as it is burnt: Setup.exe at the root beside autorun.inf, next to what medium/ assembles
# (the page and the two packages, built for Windows). The programs are Windows programs, not console ones,
# so that no console window opens beside them. Runs once the whole tree has been read, when the targets exist.
function(setup_windows_medium)
    foreach(program Setup kvrx10d DelTemp)
        if(TARGET ${program})
            set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE TRUE)
        endif()
    endforeach()
    if(NOT TARGET Setup)
        return()
    endif()
    # A unit that only registers a layout class at start-up is linked only when another unit refers to it.
    # MinGW gives each unit that uses a class its own copy of the class's type information, so nothing refers
    # to the hover bevel's unit: the launcher's library goes in whole.
    if(TARGET launcher)
        target_link_options(Setup PRIVATE -Wl,--whole-archive $<TARGET_FILE:launcher> -Wl,--no-whole-archive)
    endif()
    set(root ${PROJECT_BINARY_DIR}/medium)
    file(GENERATE OUTPUT ${root}/autorun.inf CONTENT "[autorun]\nopen=Setup.exe\n" NEWLINE_STYLE CRLF)
    add_custom_command(
        OUTPUT ${root}/Setup.exe
        COMMAND ${CMAKE_COMMAND} -E make_directory ${root}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Setup> ${root}/Setup.exe
        DEPENDS Setup
        VERBATIM)
    add_custom_target(windows_medium ALL DEPENDS ${root}/Setup.exe)
endfunction()

if(WIN32)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL setup_windows_medium)
endif()
