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
