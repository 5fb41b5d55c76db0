# setup_embed_resources(<target> [NAME file]...)
#
# Compiles the files into <target> and defines Resources::Find over them (platform/vcl/Resources.h). Each
# executable that uses the toolkit calls it once, with no files when it embeds none. The source is written at
# build time by a CMake script, so it needs no host tool and works as well when cross-compiling, and it is
# written again whenever one of the files changes.
function(setup_embed_resources target)
    list(LENGTH ARGN count)
    math(EXPR odd "${count} % 2")
    if(odd)
        message(FATAL_ERROR "setup_embed_resources(${target}): give a name and a file for each resource")
    endif()
    get_target_property(done ${target} SETUP_RESOURCES_EMBEDDED)
    if(done)
        message(FATAL_ERROR "setup_embed_resources(${target}): called twice for one target")
    endif()
    set_target_properties(${target} PROPERTIES SETUP_RESOURCES_EMBEDDED TRUE)

    set(manifest "")
    set(files "")
    set(names "")
    while(ARGN)
        list(POP_FRONT ARGN name file)
        if(NOT name MATCHES "^[A-Za-z0-9_./-]+$")
            message(FATAL_ERROR "setup_embed_resources(${target}): '${name}' is not a plain resource name")
        endif()
        if(name IN_LIST names)
            message(FATAL_ERROR "setup_embed_resources(${target}): the name '${name}' is given twice")
        endif()
        get_filename_component(path "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "setup_embed_resources(${target}): no file ${path}")
        endif()
        list(APPEND names ${name})
        list(APPEND files "${path}")
        string(APPEND manifest "${name}\t${path}\n")
    endwhile()

    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedFiles.cmake)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(output ${dir}/Resources.cpp)
    # Rewritten only when its content changes, so a configure run alone rebuilds nothing.
    file(GENERATE OUTPUT ${dir}/manifest.txt CONTENT "${manifest}")
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${dir}/manifest.txt -DOUTPUT=${output} -P ${script}
        DEPENDS ${files} ${dir}/manifest.txt ${script}
        COMMENT "Embedding resources into ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
endfunction()
