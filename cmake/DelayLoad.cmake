# Delay-loaded system DLLs.
#
# vextral.exe runs as administrator and often from a folder its user can write (Downloads). A DLL
# that is no KnownDLL and is named in the import table would be looked for beside the program
# first, before the system folder. Such DLLs are therefore not imported at load time but on first
# use, after the program has restricted every load by name to the system folder.
#
# vextral_delay_load(<name>) makes the target vextral_delay_<name>: an import library for
# <name>.dll whose functions load the DLL when first called. It is made from the toolchain's own
# import library lib<name>.a: its import symbols become a module-definition file, which dlltool
# turns into a delay-import library.
set(VEXTRAL_DELAY_LOAD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/delay_load_def.cmake)

function(vextral_delay_load name)
    find_library(vextral_import_${name} NAMES lib${name}.a ${name} REQUIRED)
    set(import_library ${vextral_import_${name}})
    set(out_dir ${CMAKE_BINARY_DIR}/delay_load)
    set(def_file ${out_dir}/${name}.def)
    set(delay_library ${out_dir}/lib${name}_delay.a)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        # 32-bit symbols carry a leading underscore and their stdcall size; the DLL exports the
        # plain names (-k).
        set(symbol_prefix "__imp__")
        set(kill_at -k)
    else()
        set(symbol_prefix "__imp_")
        set(kill_at)
    endif()
    if(NOT CMAKE_DLLTOOL)
        string(REGEX REPLACE "gcc(-posix)?$|g\\+\\+(-posix)?$" "dlltool" dlltool
               "${CMAKE_CXX_COMPILER}")
        find_program(CMAKE_DLLTOOL NAMES ${dlltool} REQUIRED)
    endif()
    add_custom_command(OUTPUT ${delay_library}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=${import_library}
                -DPREFIX=${symbol_prefix} -DDLL=${name}.dll -DOUTPUT=${def_file}
                -P ${VEXTRAL_DELAY_LOAD_SCRIPT}
        COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${def_file} --dllname ${name}.dll
                --output-delaylib ${delay_library}
        DEPENDS ${import_library} ${VEXTRAL_DELAY_LOAD_SCRIPT}
        COMMENT "Delay-import library for ${name}.dll"
        VERBATIM)
    add_custom_target(vextral_delay_${name}_library DEPENDS ${delay_library})
    add_library(vextral_delay_${name} INTERFACE)
    add_dependencies(vextral_delay_${name} vextral_delay_${name}_library)
    # The helper that loads the DLL on the first call (__delayLoadHelper2) is in delayimp.
    target_link_libraries(vextral_delay_${name} INTERFACE ${delay_library} delayimp kernel32)
endfunction()
