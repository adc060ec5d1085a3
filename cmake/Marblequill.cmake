# Shared helpers: every source folder is one library built from the files it holds, so adding a
# class never needs a build-file edit.

function(mq_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# mq_folder_library(<name> <folder> LIBS <libs...>)
function(mq_folder_library name folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    # A folder may still hold headers only while its classes are being written.
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    mq_warnings(${name})
endfunction()

# mq_wayland_protocols(<target> <folder> <protocol names...>)
# Generates the client header and glue code of each <folder>/<name>.xml with wayland-scanner
# and builds them into <target>, whose users then include "<name>-client-protocol.h".
function(mq_wayland_protocols target folder)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
    file(MAKE_DIRECTORY ${out})
    foreach(name ${ARGN})
        set(xml ${folder}/${name}.xml)
        add_custom_command(OUTPUT ${out}/${name}-client-protocol.h
            COMMAND ${MQ_WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
            DEPENDS ${xml} VERBATIM)
        add_custom_command(OUTPUT ${out}/${name}-protocol.c
            COMMAND ${MQ_WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
            DEPENDS ${xml} VERBATIM)
        target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
    endforeach()
    target_include_directories(${target} PUBLIC ${out})
endfunction()

# mq_add_tests(<folder> [ENV <VAR=value>...] [LABEL <label>] [WRAPPER <script>]
#              [SUPPORT <folder>...])
# Each <folder>/tst_*.cpp is one Qt Test executable and one CTest test, built with the helpers
# of <folder>/support and of every SUPPORT folder.
function(mq_add_tests folder)
    cmake_parse_arguments(ARG "" "LABEL;WRAPPER;TIMEOUT" "ENV;LIBS;SUPPORT" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${folder}/tst_*.cpp)
    set(helpers)
    foreach(support_folder ${folder}/support ${ARG_SUPPORT})
        file(GLOB support_files CONFIGURE_DEPENDS ${support_folder}/*.cpp ${support_folder}/*.h)
        list(APPEND helpers ${support_files})
    endforeach()
    foreach(test_source ${tests})
        get_filename_component(test_name ${test_source} NAME_WE)
        add_executable(${test_name} ${test_source} ${helpers})
        target_link_libraries(${test_name} PRIVATE Qt6::Test ${ARG_LIBS})
        target_include_directories(${test_name} PRIVATE ${folder} ${PROJECT_SOURCE_DIR}/tests)
        target_compile_definitions(${test_name} PRIVATE
            MQ_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
            MQ_BINARY_DIR="${CMAKE_BINARY_DIR}"
            MQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
        mq_warnings(${test_name})
        if(ARG_WRAPPER)
            add_test(NAME ${test_name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${test_name}>)
            # An X server, a window manager and GTK windows per test: give each room, so that
            # window managers under load still answer within the tests' waits.
            set_tests_properties(${test_name} PROPERTIES PROCESSORS 2)
        else()
            add_test(NAME ${test_name} COMMAND ${test_name})
        endif()
        set(timeout 120)
        if(ARG_TIMEOUT)
            set(timeout ${ARG_TIMEOUT})
        endif()
        set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${ARG_ENV}" TIMEOUT ${timeout})
        if(ARG_LABEL)
            set_tests_properties(${test_name} PROPERTIES LABELS ${ARG_LABEL})
        endif()
    endforeach()
endfunction()
