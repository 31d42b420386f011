# Settings shared by every target of both build trees.

# Sources are UTF-8; every narrow literal becomes GBK (code page 936), the program's text encoding.
# The compiler is told GB18030, GBK's superset: it gives the same bytes for every GBK character and
# also accepts the few non-GBK literals inside the standard headers (C++20 <chrono> spells "µs").
option(VEXTRAL_FUZZ "Build the portable code for the libFuzzer targets of tests/fuzz (clang)" OFF)
if(VEXTRAL_FUZZ)
    # Clang writes narrow literals only as UTF-8: in the fuzz tree the program's own Chinese
    # literals are UTF-8 bytes. The parsers under test take their input from outside and judge
    # it by ASCII markers, so what they do with fuzzed input does not depend on it.
    add_compile_options(-Wall -Wextra -O1 -fno-omit-frame-pointer
                        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
else()
    add_compile_options(-finput-charset=UTF-8 -fexec-charset=GB18030 -Wall -Wextra)
endif()

option(VEXTRAL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VEXTRAL_SANITIZE AND NOT WIN32 AND NOT VEXTRAL_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
    # One self-contained executable: no MinGW runtime DLLs beside the program.
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_link_options(-static -static-libgcc -static-libstdc++)
    # A release carries no symbols: smaller, and nothing that only a debugger needs.
    add_link_options($<$<CONFIG:Release>:-s>)
    # Test programs run under Wine, in a prefix inside the build tree.
    set(VEXTRAL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-exec;${VEXTRAL_WINEPREFIX})

endif()

# nlohmann::json is header-only; the cross build sees it through a folder of its own so the
# host's /usr/include never enters the Windows include path.
find_path(VEXTRAL_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(VEXTRAL_NLOHMANN_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${VEXTRAL_NLOHMANN_INCLUDE})
if(NOT EXISTS ${VEXTRAL_NLOHMANN_INCLUDE}/nlohmann)
    file(CREATE_LINK ${VEXTRAL_NLOHMANN_DIR}/nlohmann ${VEXTRAL_NLOHMANN_INCLUDE}/nlohmann SYMBOLIC)
endif()
add_library(vextral_nlohmann INTERFACE)
target_include_directories(vextral_nlohmann SYSTEM INTERFACE ${VEXTRAL_NLOHMANN_INCLUDE})

# stb_image (header-only) decodes the program's PNG pictures. Debian keeps the stb headers in a
# folder of their own, which the cross build may therefore see directly.
find_path(VEXTRAL_STB_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(vextral_stb_image INTERFACE)
target_include_directories(vextral_stb_image SYSTEM INTERFACE ${VEXTRAL_STB_DIR})

# GoogleTest from Debian's source package, built by each tree with its own compiler.
set(VEXTRAL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VEXTRAL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# vextral_test(name SOURCES ... LIBS ...): one test program, one ctest entry (under Wine each
# process start costs a second, so cases are not registered one by one).
function(vextral_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    if(WIN32)
        target_link_options(${name} PRIVATE -mconsole)
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
