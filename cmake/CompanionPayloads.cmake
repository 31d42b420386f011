# Which companion programs vextral.exe carries. The n2n edge and the TAP-Windows driver installer
# come from outside: these cache variables name their files. Without them the build carries the
# test doubles built in the same tree (tests/support): a simulation build, which the About box
# says it is. The console-signal tool is always our own (companions/signal).
set(VEXTRAL_EDGE_PAYLOAD "" CACHE FILEPATH
    "The n2n 3.0 edge program to carry as edge_vextral.exe (empty: the fake edge)")
set(VEXTRAL_TAP_INSTALLER_PAYLOAD "" CACHE FILEPATH
    "The TAP-Windows driver installer (NSIS, takes /S) to carry as tap_vextral.exe (empty: the fake installer)")
option(VEXTRAL_REQUIRE_REAL_COMPANIONS
       "Refuse to configure unless the real edge and TAP installer are named" OFF)

foreach(payload VEXTRAL_EDGE_PAYLOAD VEXTRAL_TAP_INSTALLER_PAYLOAD)
    if(${payload} AND NOT EXISTS "${${payload}}")
        message(FATAL_ERROR "${payload} names \"${${payload}}\", which does not exist.")
    endif()
endforeach()

if(VEXTRAL_EDGE_PAYLOAD AND VEXTRAL_TAP_INSTALLER_PAYLOAD)
    set(VEXTRAL_SIMULATION_BUILD OFF)
else()
    set(VEXTRAL_SIMULATION_BUILD ON)
    set(naming_hint "Name the real files with -DVEXTRAL_EDGE_PAYLOAD=<edge.exe> and "
                    "-DVEXTRAL_TAP_INSTALLER_PAYLOAD=<TAP-Windows installer>.")
    string(CONCAT naming_hint ${naming_hint})
    if(VEXTRAL_REQUIRE_REAL_COMPANIONS)
        message(FATAL_ERROR "This build must carry the real n2n edge and TAP-Windows installer. "
                            "${naming_hint}")
    endif()
    if(WIN32)
        message(WARNING
            "\n*************************** SIMULATION BUILD ***************************\n"
            "vextral.exe will carry the test doubles of tests/support (fake_edge, "
            "fake_tap_installer) instead of the real n2n edge and TAP-Windows installer: it "
            "cannot make a real VPN connection. ${naming_hint}\n"
            "************************************************************************\n")
    endif()
endif()

# The machine a Windows program is built for, from its PE header: I386, AMD64 or the header's
# number in hex; NOTPE for a file that is no PE program.
function(vextral_pe_machine file out)
    file(READ "${file}" dos_header LIMIT 64 HEX)
    string(LENGTH "${dos_header}" length)
    if(length LESS 128 OR NOT dos_header MATCHES "^4d5a")
        set(${out} NOTPE PARENT_SCOPE)
        return()
    endif()
    # e_lfanew: the little-endian 32-bit offset of the PE header, at byte 60.
    set(offset 0)
    foreach(byte_index 3 2 1 0)
        math(EXPR position "(60 + ${byte_index}) * 2")
        string(SUBSTRING "${dos_header}" ${position} 2 byte)
        math(EXPR offset "${offset} * 256 + 0x${byte}")
    endforeach()
    file(READ "${file}" pe_header OFFSET ${offset} LIMIT 6 HEX)
    if(NOT pe_header MATCHES "^50450000(..)(..)$")
        set(${out} NOTPE PARENT_SCOPE)
        return()
    endif()
    set(machine "${CMAKE_MATCH_2}${CMAKE_MATCH_1}")
    if(machine STREQUAL "014c")
        set(machine I386)
    elseif(machine STREQUAL "8664")
        set(machine AMD64)
    endif()
    set(${out} ${machine} PARENT_SCOPE)
endfunction()

# The edge runs on the machines the program runs on: the 32-bit program also on 32-bit Windows,
# which runs only a 32-bit edge; the x86-64 program runs a 64-bit edge or, under WoW64, a 32-bit
# one.
if(VEXTRAL_EDGE_PAYLOAD AND WIN32)
    vextral_pe_machine("${VEXTRAL_EDGE_PAYLOAD}" edge_machine)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(edge_machines I386 AMD64)
        set(edge_wanted "a 32-bit (i386) or 64-bit (x86-64) Windows program")
    else()
        set(edge_machines I386)
        set(edge_wanted "a 32-bit (i386) Windows program: the 32-bit launcher also runs on "
                        "32-bit Windows")
        string(CONCAT edge_wanted ${edge_wanted})
    endif()
    if(NOT edge_machine IN_LIST edge_machines)
        if(edge_machine STREQUAL "NOTPE")
            set(edge_found "no Windows program")
        else()
            set(edge_found "a Windows program for machine ${edge_machine}")
        endif()
        message(FATAL_ERROR "VEXTRAL_EDGE_PAYLOAD names \"${VEXTRAL_EDGE_PAYLOAD}\", "
                            "${edge_found}; this tree carries ${edge_wanted}.")
    endif()
endif()
