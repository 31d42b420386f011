; The Vextral installer (NSIS 3, Unicode). packaging/CMakeLists.txt runs makensis on this file and
; defines, read from the sources so that nothing here repeats them:
;   VEXTRAL_NSIS_TARGET      x86-unicode (the installer of the 32-bit program) or amd64-unicode
;                            (the installer of the x86-64 program, which runs only on 64-bit Windows)
;   VEXTRAL_PROGRAM          the vextral.exe to install
;   VEXTRAL_ICON             the program's icon
;   VEXTRAL_OUTFILE          the installer to write
;   VEXTRAL_VERSION          ProductVersion of the version resource (e.g. 1.0)
;   VEXTRAL_FILE_VERSION     FileVersion of the version resource (four numbers)
;   VEXTRAL_PUBLISHER        CompanyName of the version resource
;   VEXTRAL_WINDOW_CLASS     the launcher's main window class
;   VEXTRAL_EXIT_COMMAND     the WM_COMMAND id of its "退出" menu item
;   VEXTRAL_SETTINGS_KEY     its settings key below HKLM (32-bit view)
;   VEXTRAL_AUTOSTART_TASK_TOOL  vextral_autostart_task.exe, our helper that repoints or removes
;                            the logon task "Vextral" through Task Scheduler's COM interface, with
;                            the launcher's own store and rules (NSIS has no means of its own for
;                            COM beyond raw vtable calls)
;   VEXTRAL_EDGE_FILE        the companion programs' file names in the companion folder
;   VEXTRAL_SIGNAL_FILE
;   VEXTRAL_TAP_FILE
;   VEXTRAL_COMMAND_SHELL_FILE
;   VEXTRAL_COMPANION_FOLDER_SDDL  the companion folder's security descriptor, as the launcher
;                            makes it
;
; Everything the launcher keeps in the registry lies in HKLM's 32-bit view (the launcher opens it
; with KEY_WOW64_32KEY in both programs), so the installer works in that view too. Only the
; uninstall entry lies in the installation's own view: the 32-bit program's in the 32-bit view
; (WOW6432Node), the x86-64 program's in the 64-bit view, as Windows keeps them. There is one
; Vextral on a machine: each installer replaces an installation of the other word size, and each
; uninstaller removes only its own.

Target ${VEXTRAL_NSIS_TARGET}
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vextral"
!if "${VEXTRAL_NSIS_TARGET}" == "amd64-unicode"
  !define OWN_REG_VIEW 64
  !define OTHER_REG_VIEW 32
  !define PROGRAM_FILES_FOLDER "$PROGRAMFILES64"
!else
  !define OWN_REG_VIEW 32
  !define OTHER_REG_VIEW 64
  ; Program Files (x86) on 64-bit Windows, where a 32-bit program belongs.
  !define PROGRAM_FILES_FOLDER "$PROGRAMFILES32"
!endif
!define PROGRAM_FILE "vextral.exe"
!define UNINSTALLER_FILE "Uninstall.exe"
!define SHORTCUT_FILE "Vextral.lnk"
; The service that runs the edge for the window of the installed program (vextral.exe --service).
!define SERVICE_NAME "Vextral"
; How long the service is given to stop before its program is replaced or removed.
!define SERVICE_STOP_WAIT 30000
; How long a running launcher gets to end after it was asked to (milliseconds).
!define LAUNCHER_EXIT_WAIT 15000

Name "Vextral"
OutFile "${VEXTRAL_OUTFILE}"
InstallDir "${PROGRAM_FILES_FOLDER}\Vextral"
BrandingText "Vextral ${VEXTRAL_VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VEXTRAL_FILE_VERSION}"
VIFileVersion "${VEXTRAL_FILE_VERSION}"

!define MUI_ICON "${VEXTRAL_ICON}"
!define MUI_UNICON "${VEXTRAL_ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM_FILE}"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Vextral"

!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "Vextral 以管理员身份运行，只能直接安装在 Program Files 下的一个文件夹里：其他文件夹可能被普通程序写入，它们就能替换 Vextral。"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"
; The language file names its font by the Chinese name 宋体, which only a Chinese system knows by
; that name; every Windows knows it as SimSun (so does the test prefix's font mapping).
SetFont /LANG=${LANG_SIMPCHINESE} "SimSun" 9

VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Vextral"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${VEXTRAL_PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Vextral 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VEXTRAL_FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VEXTRAL_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${VEXTRAL_PUBLISHER}"

; ---------------------------------------------------------------------------------------------
; Functions both the installer and the uninstaller use (NSIS wants the uninstaller's own copies,
; named un.*).

!macro VextralSharedFunctions un
; Asks every running launcher to quit through its own "退出" menu command and waits until its
; process has ended. The launcher first asks its user when an edge runs; when a launcher is still
; there after the wait, the wizard says so and waits for the user (the silent run gives up).
; A launcher is a window of the launcher's class whose process runs this installation's program,
; or that of an installation of the other word size: any program can make a window of that class,
; and such a window neither stops an install nor gets the quit command.
Function ${un}CloseRunningLaunchers
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $R9
  Call ${un}FindOtherInstallation
  Pop $5
  StrCpy $6 $R9
  Pop $R9
  StrCpy $0 0
  ${Do}
    ; The next window of the class after $0 (0: the first).
    FindWindow $0 "${VEXTRAL_WINDOW_CLASS}" "" 0 $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    StrCpy $1 0
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
    ; SYNCHRONIZE and PROCESS_QUERY_LIMITED_INFORMATION: its program, and a wait for its end.
    System::Call 'kernel32::OpenProcess(i 0x00101000, i 0, i r1) p .r2'
    ${If} $2 P= 0
      ${Continue}
    ${EndIf}
    StrCpy $3 ""
    System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i .r4'
    ${If} $4 = 0
      StrCpy $3 ""
    ${EndIf}
    ${If} $3 != "$INSTDIR\${PROGRAM_FILE}"
    ${AndIf} $6 == ""
    ${OrIf} $3 != "$6\${PROGRAM_FILE}"
    ${AndIf} $3 != "$INSTDIR\${PROGRAM_FILE}"
      System::Call 'kernel32::CloseHandle(p r2)'
      ${Continue}
    ${EndIf}
    DetailPrint "正在退出正在运行的 Vextral……"
    ; Posted: the launcher may first ask its user, in a box of its own.
    System::Call 'user32::PostMessageW(p r0, i ${WM_COMMAND}, p ${VEXTRAL_EXIT_COMMAND}, p 0) i'
    System::Call 'kernel32::WaitForSingleObject(p r2, i ${LAUNCHER_EXIT_WAIT}) i .r3'
    System::Call 'kernel32::CloseHandle(p r2)'
    ${If} $3 <> 0
      ; Still running (its user may have kept it because an edge runs).
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "请先退出 Vextral 再继续" /SD IDCANCEL IDRETRY retry
      Abort "Vextral 仍在运行"
      retry:
    ${EndIf}
    ; From the first window again: the one just closed is gone, or asked about once more.
    StrCpy $0 0
  ${Loop}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Stops the service (when there is one) and waits until the service manager says it has stopped,
; at most SERVICE_STOP_WAIT. Its edge runs on: the next service adopts it, or the uninstaller ends
; it with the companion folder.
Function ${un}StopService
  Push $0   ; the service manager
  Push $1   ; the service
  Push $2   ; a SERVICE_STATUS
  Push $3
  Push $4   ; its current state
  ; SC_MANAGER_CONNECT; SERVICE_QUERY_STATUS | SERVICE_STOP
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 0x1) p .r0'
  ${If} $0 P<> 0
    System::Call 'advapi32::OpenServiceW(p r0, w "${SERVICE_NAME}", i 0x24) p .r1'
    ${If} $1 P<> 0
      System::Call '*(i, i, i, i, i, i, i) p .r2'
      DetailPrint "正在停止 Vextral 服务……"
      ; SERVICE_CONTROL_STOP
      System::Call 'advapi32::ControlService(p r1, i 1, p r2) i'
      StrCpy $3 0
      ${Do}
        System::Call 'advapi32::QueryServiceStatus(p r1, p r2) i'
        System::Call '*$2(i, i .r4)'
        ; SERVICE_STOPPED
        ${If} $4 = 1
        ${OrIf} $3 >= ${SERVICE_STOP_WAIT}
          ${Break}
        ${EndIf}
        Sleep 200
        IntOp $3 $3 + 200
      ${Loop}
      System::Free $2
      System::Call 'advapi32::CloseServiceHandle(p r1)'
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p r0)'
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; 1 on the stack when an installation of the other word size has its uninstall entry in the other
; registry view, else 0; its folder (InstallLocation) in $R9, empty when it names none. 32-bit
; Windows has no other view (there KEY_WOW64_64KEY would open this installation's own entry).
Function ${un}FindOtherInstallation
  Push $0
  StrCpy $0 0
  StrCpy $R9 ""
!if ${OWN_REG_VIEW} == 32
  ${If} ${RunningX64}
!endif
    SetRegView ${OTHER_REG_VIEW}
    ClearErrors
    EnumRegValue $R9 HKLM "${UNINSTALL_KEY}" 0
    ${IfNot} ${Errors}
      StrCpy $0 1
    ${EndIf}
    ClearErrors
    ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} ${Errors}
      StrCpy $R9 ""
    ${EndIf}
    SetRegView 32
!if ${OWN_REG_VIEW} == 32
  ${EndIf}
!endif
  Exch $0
FunctionEnd
!macroend

!insertmacro VextralSharedFunctions ""
!insertmacro VextralSharedFunctions "un."

; Runs the logon task helper from the plug-in folder with a command ("repoint" or "remove") and
; the installation's program; the helper says by its exit code whether it could change the task.
; The output folder (the working directory of shortcuts made later) is `outPath` afterwards.
!macro VextralAutostartTask command outPath
  Push $0
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "/oname=vextral_autostart_task.exe" "${VEXTRAL_AUTOSTART_TASK_TOOL}"
  nsExec::Exec '"$PLUGINSDIR\vextral_autostart_task.exe" ${command} "$INSTDIR\${PROGRAM_FILE}"'
  Pop $0
  ${If} $0 != 0
    DetailPrint "自启动任务未能更新 ($0)"
  ${EndIf}
  Pop $0
  SetOutPath "${outPath}"
!macroend

!macro VextralRequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Vextral 需要管理员权限才能安装或卸载。" /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

; The Program Files folder of a kind (a CSIDL number) to $R1, as the system gives it; empty when
; it gives none.
!macro VextralProgramFilesFolder csidl
  StrCpy $R1 ""
  System::Call 'shell32::SHGetSpecialFolderPathW(p 0, w .R1, i ${csidl}, i 0) i .R2'
  ${If} $R2 = 0
    StrCpy $R1 ""
  ${EndIf}
!macroend

; $R0 becomes 1 when the full path $R3 is a folder right inside the folder $R1 (letters in any
; case): one folder deep, as every installer puts its program. A folder further down would hang
; from a folder between, which the installer does not make and cannot vouch for.
!macro VextralInsideFolder
  ${If} $R1 != ""
    StrLen $R2 $R1
    StrCpy $R4 $R3 $R2
    StrCpy $R5 $R3 1 $R2
    ${If} $R4 == $R1
    ${AndIf} $R5 == "\"
      IntOp $R2 $R2 + 1
      StrCpy $R6 $R3 "" $R2 ; the rest: one folder's name, no "\"
      StrCpy $R7 0
      StrCpy $R8 1
      ${If} $R6 == ""
        StrCpy $R8 0
      ${EndIf}
      ${Do}
        StrCpy $R9 $R6 1 $R7
        ${If} $R9 == ""
          ${Break}
        ${EndIf}
        ${If} $R9 == "\"
          StrCpy $R8 0
        ${EndIf}
        IntOp $R7 $R7 + 1
      ${Loop}
      ${If} $R8 = 1
        StrCpy $R0 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

; 1 on the stack when the path on the stack is a folder right inside a Program Files folder
; (32-bit or 64-bit), else 0. Only administrators can write there: the program installed there,
; which runs as administrator and which autostart and the shortcuts start, cannot be replaced by
; another program. The path is made full first, so that ".." cannot lead out of the folder.
Function IsUnderProgramFiles
  Exch $R3
  Push $R0
  Push $R1
  Push $R2
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  Push $R9
  StrCpy $R0 0
  System::Call 'kernel32::GetFullPathNameW(w R3, i ${NSIS_MAX_STRLEN}, w .R3, p 0) i .R2'
  StrCpy $R9 $R3 1 -1
  ${If} $R9 == "\"
    StrCpy $R3 $R3 -1
  ${EndIf}
  ${If} $R2 <> 0
    !insertmacro VextralProgramFilesFolder 0x26 ; CSIDL_PROGRAM_FILES
    !insertmacro VextralInsideFolder
    !insertmacro VextralProgramFilesFolder 0x2a ; CSIDL_PROGRAM_FILESX86
    !insertmacro VextralInsideFolder
    StrCpy $R1 $PROGRAMFILES64
    !insertmacro VextralInsideFolder
  ${EndIf}
  StrCpy $R3 $R0
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R2
  Pop $R1
  Pop $R0
  Exch $R3
FunctionEnd

Function .onVerifyInstDir
  Push $INSTDIR
  Call IsUnderProgramFiles
  Pop $0
  ${If} $0 = 0
    Abort
  ${EndIf}
FunctionEnd

; Makes the folder (a full path) with the companion folder's access list, unless it is there: no
; one but administrators can then make it first, or put anything in it. The launcher checks it,
; and makes it anew when it is not as it should be, at every start.
Function MakeProtectedFolder
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 "${VEXTRAL_COMPANION_FOLDER_SDDL}"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w r4, i 1, *p .r1, p 0) i .r2'
  ${If} $2 <> 0
    ; SECURITY_ATTRIBUTES: nLength, lpSecurityDescriptor, bInheritHandle.
!if "${VEXTRAL_NSIS_TARGET}" == "amd64-unicode"
    System::Call '*(i 24, i 0, p r1, i 0, i 0) p .r3'
!else
    System::Call '*(i 12, p r1, i 0) p .r3'
!endif
    System::Call 'kernel32::CreateDirectoryW(w r0, p r3) i .r2'
    System::Free $3
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Gives the folder (a full path) the companion folder's access list and owner, protected from its
; parent's, and passes it on to what the folder holds: a folder inside Program Files may come
; with a vendor's list that lets users write there, and the program in it runs with
; administrator rights. Where the owner cannot be set, the list is set alone.
Function ProtectInstallFolder
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $4 "${VEXTRAL_COMPANION_FOLDER_SDDL}"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w r4, i 1, *p .r1, p 0) i .r2'
  ${If} $2 <> 0
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r3, *p .r5, *i .r2) i .r2'
    System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r6, *i .r3) i .r3'
    ${If} $2 <> 0
      ; SE_FILE_OBJECT; OWNER, DACL and PROTECTED_DACL_SECURITY_INFORMATION.
      System::Call 'advapi32::SetNamedSecurityInfoW(w r0, i 1, i 0x80000005, p r6, p 0, p r5, p 0) i .r2'
      ${If} $2 <> 0
        System::Call 'advapi32::SetNamedSecurityInfoW(w r0, i 1, i 0x80000004, p 0, p 0, p r5, p 0) i .r2'
      ${EndIf}
      ${If} $2 <> 0
        DetailPrint "安装文件夹的访问权限未能设置（$2）"
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function .onInit
  !insertmacro VextralRequireAdministrator
  ; An install over an earlier one of the same word size goes to the same folder unless /D=
  ; names another. (One of the other word size is replaced, in this one's own Program Files.)
  ${If} $INSTDIR == "${PROGRAM_FILES_FOLDER}\Vextral"
    SetRegView ${OWN_REG_VIEW}
    ClearErrors
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${IfNot} ${Errors}
    ${AndIf} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
  SetRegView 32
  ; A silent install has no directory page to refuse a folder: it ends, and says so in its exit
  ; code.
  ${If} ${Silent}
    Push $INSTDIR
    Call IsUnderProgramFiles
    Pop $0
    ${If} $0 = 0
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; Removes the installation of the other word size, which this one replaces: its program, its
; uninstaller, its folder when nothing else is left in it, and its uninstall entry. Its shortcuts
; are this installation's names and are made anew; its logon task is repointed; the companion
; folder and the settings are shared and stay.
Function RemoveOtherInstallation
  Push $0
  Push $R9
  Call FindOtherInstallation
  Pop $0
  ${If} $0 = 1
    ${If} $R9 != ""
      DetailPrint "正在替换 $R9 中的 Vextral……"
      Delete "$R9\${PROGRAM_FILE}"
      Delete "$R9\${UNINSTALLER_FILE}"
      RMDir "$R9"
    ${EndIf}
    SetRegView ${OTHER_REG_VIEW}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    SetRegView 32
  ${EndIf}
  Pop $R9
  Pop $0
FunctionEnd

Section "Vextral" SectionProgram
  SectionIn RO
  SetRegView 32
  SetShellVarContext all
  Call CloseRunningLaunchers
  ; The program is replaced while no service runs it.
  Call StopService
  Call RemoveOtherInstallation

  ; The companion folder, made here by an administrator before any user could make it.
  Push "$APPDATA\Vextral"
  Call MakeProtectedFolder
  Push "$APPDATA\Vextral\bin"
  Call MakeProtectedFolder

  SetOutPath "$INSTDIR"
  Push "$INSTDIR"
  Call ProtectInstallFolder
  SetOverwrite on
  File "/oname=${PROGRAM_FILE}" "${VEXTRAL_PROGRAM}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_FILE}"

  CreateShortCut "$SMPROGRAMS\${SHORTCUT_FILE}" "$INSTDIR\${PROGRAM_FILE}" "" \
    "$INSTDIR\${PROGRAM_FILE}" 0
  ; The desktop shortcut of an earlier install goes; the next section makes it again when chosen.
  Delete "$DESKTOP\${SHORTCUT_FILE}"

  SetRegView ${OWN_REG_VIEW}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vextral"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VEXTRAL_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VEXTRAL_PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FILE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_FILE}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_FILE}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/M=${PROGRAM_FILE} /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=${UNINSTALLER_FILE} /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  SetRegView 32

  ; The service runs this installation's program: made anew (an earlier one may name another
  ; folder or word size), started at boot, restarted when it fails, and started now.
  nsExec::Exec '"$SYSDIR\sc.exe" delete ${SERVICE_NAME}'
  Pop $0
  ; The old one is gone once its last handle is (its process may still be ending): a few tries.
  StrCpy $1 0
  ${Do}
    nsExec::Exec '"$SYSDIR\sc.exe" create ${SERVICE_NAME} binPath= "\"$INSTDIR\${PROGRAM_FILE}\" --service" start= auto DisplayName= "${SERVICE_NAME}"'
    Pop $0
    ${If} $0 = 0
    ${OrIf} $1 >= 20
      ${Break}
    ${EndIf}
    Sleep 500
    IntOp $1 $1 + 1
  ${Loop}
  ${If} $0 != 0
    DetailPrint "Vextral 服务未能安装 ($0)"
  ${EndIf}
  nsExec::Exec '"$SYSDIR\sc.exe" failure ${SERVICE_NAME} reset= 86400 actions= restart/5000/restart/5000/restart/60000'
  Pop $0
  nsExec::Exec '"$SYSDIR\sc.exe" start ${SERVICE_NAME}'
  Pop $0

  ; A logon task the user had switched on (perhaps for a copy in Downloads) now starts the
  ; installed program.
  !insertmacro VextralAutostartTask repoint "$INSTDIR"
  ; The settings (${VEXTRAL_SETTINGS_KEY}) are left as they are.
SectionEnd

Section "桌面快捷方式" SectionDesktop
  SetShellVarContext all
  CreateShortCut "$DESKTOP\${SHORTCUT_FILE}" "$INSTDIR\${PROGRAM_FILE}" "" \
    "$INSTDIR\${PROGRAM_FILE}" 0
SectionEnd

; ---------------------------------------------------------------------------------------------
; The uninstaller.

; 1 on the stack when the attributes of the path on the stack say it is a reparse point (a
; junction or a symbolic link), else 0 (also when it does not exist).
Function un.IsReparsePoint
  Exch $0
  System::Call 'kernel32::GetFileAttributesW(w r0) i .r0'
  ${If} $0 = -1
    StrCpy $0 0
  ${Else}
    IntOp $0 $0 & 0x400
    ${If} $0 <> 0
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  Exch $0
FunctionEnd

; Ends every process whose program is the path on the stack (the edge in the companion folder)
; with the system's taskkill, started by its full path, and waits for each to end. A process of
; the same name elsewhere is no process of this installation and is left alone.
Function un.EndProcessesOf
  Exch $0   ; the program's full path
  Push $1   ; the list of process ids
  Push $2   ; its size in bytes, then the number of ids
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  System::Alloc 65536
  Pop $1
  System::Call 'kernel32::K32EnumProcesses(p r1, i 65536, *i .r2) i .r3'
  ${If} $3 <> 0
    IntOp $2 $2 / 4
    StrCpy $3 0
    ${DoWhile} $3 < $2
      IntOp $4 $3 * 4
      IntPtrOp $4 $1 + $4
      System::Call '*$4(i .r5)'
      ; PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
      System::Call 'kernel32::OpenProcess(i 0x00101000, i 0, i r5) p .r6'
      ${If} $6 P<> 0
        StrCpy $7 ""
        System::Call 'kernel32::QueryFullProcessImageNameW(p r6, i 0, w .r7, *i ${NSIS_MAX_STRLEN}) i .r8'
        ; StrCmp (==) ignores case, as Windows' paths do.
        ${If} $8 <> 0
        ${AndIf} $7 == $0
          DetailPrint "正在结束 $0 (进程 $5)"
          nsExec::Exec '"$SYSDIR\taskkill.exe" /f /pid $5'
          Pop $8
          System::Call 'kernel32::WaitForSingleObject(p r6, i 10000) i'
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r6)'
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
  ${EndIf}
  System::Free $1
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Removes the companion folder, %ProgramData%\Vextral\bin, and %ProgramData%\Vextral when that is
; empty then. Neither is followed when it is a junction or link (another program could have put
; one there before the launcher made the folder). Only the companions' own files are deleted, by
; name, and the folders only when empty: nothing else in them is followed or removed. Folders the
; launcher moved aside as untrusted stay for the administrator to look at.
Function un.RemoveCompanionFolder
  Push $0
  Push $1
  StrCpy $0 "$APPDATA\Vextral"
  Push $0
  Call un.IsReparsePoint
  Pop $1
  ${If} $1 = 1
    DetailPrint "$0 是一个链接，保留它"
    Goto done
  ${EndIf}
  Push "$0\bin"
  Call un.IsReparsePoint
  Pop $1
  ${If} $1 = 1
    DetailPrint "$0\bin 是一个链接，保留它"
    Goto done
  ${EndIf}
  Push "$0\bin\${VEXTRAL_EDGE_FILE}"
  Call un.EndProcessesOf
  Delete "$0\bin\${VEXTRAL_EDGE_FILE}"
  Delete "$0\bin\${VEXTRAL_SIGNAL_FILE}"
  Delete "$0\bin\${VEXTRAL_TAP_FILE}"
  Delete "$0\bin\${VEXTRAL_COMMAND_SHELL_FILE}"
  RMDir "$0\bin"
  RMDir "$0"
done:
  Pop $1
  Pop $0
FunctionEnd

Function un.onInit
  !insertmacro VextralRequireAdministrator
FunctionEnd

; Deletes the shortcut (a full path) when it starts this installation's program: the name is the
; same for either word size, and another installation's shortcut stays. The link is read through
; the shell's IShellLinkW and IPersistFile (vtable slots 3, GetPath, and 5, Load).
Function un.DeleteOwnShortcut
  Exch $0   ; the shortcut
  Push $1   ; IShellLinkW
  Push $2   ; IPersistFile
  Push $3   ; the program it starts
  Push $4
  StrCpy $3 ""
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, \
                g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r4"
  ${If} $4 = 0
    System::Call "$1->0(g '{0000010B-0000-0000-C000-000000000046}', *p .r2) i .r4"
    ${If} $4 = 0
      System::Call "$2->5(w r0, i 0) i .r4"
      ${If} $4 = 0
        System::Call "$1->3(w .r3, i ${NSIS_MAX_STRLEN}, p 0, i 0) i .r4"
      ${EndIf}
      System::Call "$2->2()"
    ${EndIf}
    System::Call "$1->2()"
  ${EndIf}
  ; == ignores case, as Windows' paths do.
  ${If} $3 == "$INSTDIR\${PROGRAM_FILE}"
    Delete "$0"
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Section "Uninstall"
  SetRegView 32
  SetShellVarContext all
  Call un.CloseRunningLaunchers
  ; The service goes first: no service manager may start the program while it is removed.
  Call un.StopService
  nsExec::Exec '"$SYSDIR\sc.exe" delete ${SERVICE_NAME}'
  Pop $0

  ; An installation of the other word size (laid down by an earlier installer that did not
  ; replace this one) keeps its shortcuts, the companion folder and the settings it shares.
  Call un.FindOtherInstallation
  Pop $R8

  ; The machine-wide folders only: what the launcher keeps is machine-wide, and nothing under a
  ; user's profile is touched.
  Push "$SMPROGRAMS\${SHORTCUT_FILE}"
  Call un.DeleteOwnShortcut
  Push "$DESKTOP\${SHORTCUT_FILE}"
  Call un.DeleteOwnShortcut
  ; The logon task goes when it starts this installation's program; another copy's stays.
  !insertmacro VextralAutostartTask remove "$TEMP"
  ${If} $R8 = 0
    Call un.RemoveCompanionFolder
  ${EndIf}

  ; Only the files this installer put there: the folder may have been chosen with other files in
  ; it, which stay (and keep the folder).
  Delete "$INSTDIR\${PROGRAM_FILE}"
  Delete "$INSTDIR\${UNINSTALLER_FILE}"
  RMDir "$INSTDIR"

  ${If} $R8 = 0
    MessageBox MB_YESNO|MB_ICONQUESTION "是否同时删除 Vextral 的设置？" /SD IDNO IDNO keepSettings
      DeleteRegKey HKLM "${VEXTRAL_SETTINGS_KEY}"
      ; Its parents, each while nothing else is left in it.
      Push $0
      StrCpy $0 "${VEXTRAL_SETTINGS_KEY}"
      ${Do}
        Push $0
        Call un.ParentKey
        Pop $0
        ${If} $0 == ""
        ${OrIf} $0 == "software"
          ${Break}
        ${EndIf}
        DeleteRegKey /ifempty HKLM "$0"
      ${Loop}
      Pop $0
    keepSettings:
  ${EndIf}

  SetRegView ${OWN_REG_VIEW}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetRegView 32
SectionEnd

; The key above the key on the stack ("a\b\c" gives "a\b"; "a" gives "").
Function un.ParentKey
  Exch $0
  Push $1
  Push $2
  StrLen $1 $0
  ${Do}
    IntOp $1 $1 - 1
    ${If} $1 < 0
      StrCpy $0 ""
      ${Break}
    ${EndIf}
    StrCpy $2 $0 1 $1
    ${If} $2 == "\"
      StrCpy $0 $0 $1
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
