# The installer's version and publisher, from the version resource's source (src/res/vextral.rc):
# its ProductVersion (e.g. 1.0, in the installer's name and the uninstall entry), its FileVersion
# (four numbers) and its CompanyName.
function(vextral_installer_version version_out file_version_out publisher_out)
    set(rc ${CMAKE_CURRENT_LIST_DIR}/../src/res/vextral.rc)
    foreach(name ProductVersion FileVersion CompanyName)
        file(STRINGS ${rc} line REGEX "VALUE \"${name}\", \"[^\"]+\"")
        if(NOT line MATCHES "VALUE \"${name}\", \"([^\"]+)\"")
            message(FATAL_ERROR "src/res/vextral.rc names no ${name}")
        endif()
        set(${name} "${CMAKE_MATCH_1}")
    endforeach()
    set(${version_out} "${ProductVersion}" PARENT_SCOPE)
    set(${file_version_out} "${FileVersion}" PARENT_SCOPE)
    set(${publisher_out} "${CompanyName}" PARENT_SCOPE)
endfunction()
