# Fails when PROGRAM imports a DLL at load time that is not on the list below.
# cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P check_imports.cmake
#
# The list is the KnownDLLs that Windows 7 and Windows 10 and 11 have in common (the system then
# maps them from its own folder, never from the program's), plus COMCTL32.DLL, which the manifest
# binds to the system's side-by-side copy. Everything else is delay-loaded or loaded on demand
# from the system folder.
set(allowed
    ADVAPI32.DLL CLBCATQ.DLL COMDLG32.DLL GDI32.DLL IMAGEHLP.DLL IMM32.DLL KERNEL32.DLL MSCTF.DLL
    MSVCRT.DLL NORMALIZ.DLL NSI.DLL NTDLL.DLL OLE32.DLL OLEAUT32.DLL PSAPI.DLL RPCRT4.DLL
    SECHOST.DLL SETUPAPI.DLL SHELL32.DLL SHLWAPI.DLL USER32.DLL WLDAP32.DLL WS2_32.DLL
    COMCTL32.DLL)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
# Load-time imports are listed as "DLL Name: X"; the delay-import table follows its own heading.
string(FIND "${dump}" "The Import Tables" imports_at)
string(FIND "${dump}" "Delay Import Tables" delay_at)
if(imports_at EQUAL -1)
    message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()
if(delay_at EQUAL -1)
    string(SUBSTRING "${dump}" ${imports_at} -1 load_time)
    set(delayed "")
else()
    math(EXPR load_time_length "${delay_at} - ${imports_at}")
    string(SUBSTRING "${dump}" ${imports_at} ${load_time_length} load_time)
    string(SUBSTRING "${dump}" ${delay_at} -1 delayed)
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" names "${load_time}")
set(found)
set(refused)
foreach(entry ${names})
    string(REPLACE "DLL Name: " "" name "${entry}")
    string(STRIP "${name}" name)
    string(TOUPPER "${name}" name)
    list(APPEND found ${name})
    list(FIND allowed ${name} at)
    if(at EQUAL -1)
        list(APPEND refused ${name})
    endif()
endforeach()
string(REGEX MATCHALL "DLL Name: [^\n]+" delayed_names "${delayed}")
message(STATUS "load-time imports: ${found}")
message(STATUS "delay-loaded: ${delayed_names}")
if(NOT found)
    message(FATAL_ERROR "no load-time import found: the table was not read right")
endif()
if(refused)
    message(FATAL_ERROR "imports outside the KnownDLLs: ${refused}")
endif()
