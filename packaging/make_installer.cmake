# Runs makensis on vextral.nsi (cmake -P, from packaging/CMakeLists.txt at build time), with the
# values of the sources that the installer must agree with, so that the script repeats none:
#   -DSOURCE_DIR=  -DMAKENSIS=  -DNSIS_TARGET=  -DPROGRAM=  -DAUTOSTART_TASK_TOOL=  -DOUTFILE=

# The first match of `regex`'s group in the source file.
function(source_value out file regex)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${regex}")
    list(LENGTH lines count)
    if(count EQUAL 0)
        message(FATAL_ERROR "${file} holds nothing that matches ${regex}")
    endif()
    list(GET lines 0 line)
    string(REGEX MATCH "${regex}" matched "${line}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

include(${SOURCE_DIR}/packaging/version.cmake)
vextral_installer_version(version file_version publisher)
source_value(window_class src/main_window/main_window_win.h "kClassName\\[\\] = L\"([^\"]+)\"")
source_value(exit_command src/main_window/main_menu.h "kExit = ([0-9]+)")
source_value(settings_key src/settings/settings_path.h "kSettingsKey = \"([^\"]+)\"")
source_value(edge_file src/core/app_state.h "kEdgeFileName = \"([^\"]+)\"")
source_value(signal_file src/core/app_state.h "kSignalFileName = \"([^\"]+)\"")
source_value(tap_file src/core/app_state.h "kTapInstallerFileName = \"([^\"]+)\"")
source_value(command_shell_file src/core/app_state.h "kCommandShellFileName = \"([^\"]+)\"")
# The companion folder's access list: the literal's two halves, joined.
file(READ ${SOURCE_DIR}/src/edge/companions/companion_folder_policy.h policy_header)
string(REGEX MATCH "kCompanionFolderSddl =[ \n]*\"([^\"]+)\"[ \n]*\"([^\"]+)\"" matched
       "${policy_header}")
if(NOT matched)
    message(FATAL_ERROR "companion_folder_policy.h holds no kCompanionFolderSddl")
endif()
set(companion_folder_sddl "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
# C++ escapes the backslashes; the registry key has no trailing one.
string(REPLACE "\\\\" "\\" settings_key "${settings_key}")
string(REGEX REPLACE "\\\\$" "" settings_key "${settings_key}")

execute_process(
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
        -DVEXTRAL_NSIS_TARGET=${NSIS_TARGET}
        -DVEXTRAL_PROGRAM=${PROGRAM}
        -DVEXTRAL_ICON=${SOURCE_DIR}/src/res/tray_idle.ico
        -DVEXTRAL_OUTFILE=${OUTFILE}
        -DVEXTRAL_VERSION=${version}
        -DVEXTRAL_FILE_VERSION=${file_version}
        -DVEXTRAL_PUBLISHER=${publisher}
        -DVEXTRAL_WINDOW_CLASS=${window_class}
        -DVEXTRAL_EXIT_COMMAND=${exit_command}
        -DVEXTRAL_SETTINGS_KEY=${settings_key}
        -DVEXTRAL_AUTOSTART_TASK_TOOL=${AUTOSTART_TASK_TOOL}
        -DVEXTRAL_EDGE_FILE=${edge_file}
        -DVEXTRAL_SIGNAL_FILE=${signal_file}
        -DVEXTRAL_TAP_FILE=${tap_file}
        -DVEXTRAL_COMMAND_SHELL_FILE=${command_shell_file}
        "-DVEXTRAL_COMPANION_FOLDER_SDDL=${companion_folder_sddl}"
        ${SOURCE_DIR}/packaging/vextral.nsi
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTFILE})
    message(FATAL_ERROR "makensis failed (${status})")
endif()
