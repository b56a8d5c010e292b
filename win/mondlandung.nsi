; The Windows installer, built by scripts/windows.sh:
;   makensis -DVERSION=x.y.z -DDIST=<portable folder> -DICON=<icon> -DFILES=<list>
;            -DUNFILES=<list> -DOUTFILE=<installer> win/mondlandung.nsi
; FILES and UNFILES are generated from the portable folder: the uninstaller
; removes exactly what the installer put there, and the folder only when
; nothing else is left in it.
; Installs for the current user (default, no administrator needed) or, with
; /AllUsers or the choice on the first page, for all users; /D=<folder>, last
; on the command line, installs into that folder instead of the default.
; -DPUBLISHER=<name> puts a publisher into the entry under "Apps"; without
; it the entry names none.

; A 64-bit installer for the 64-bit game: it runs where the game runs.
Target amd64-unicode
SetCompressor /SOLID lzma

!define APP "Mondlandung"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define UNINSTALLER "Deinstallieren.exe"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartGame

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "${APP} ${VERSION} installieren"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "MIT-Lizenz (Lizenzen\Mondlandung.txt)"

; The folder given with /D= on the command line; MultiUser would put its
; own default in its place.
Var GivenInstDir

Function .onInit
    SetRegView 64
    StrCpy $GivenInstDir $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $GivenInstDir != ""
        StrCpy $INSTDIR $GivenInstDir
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The game opens Hilfe.pdf from its working directory.
Function StartGame
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\mondlandung.exe"'
FunctionEnd

Section "-Spiel" SecGame
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; A shortcut starts in the folder that is the output path when it is made.
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\mondlandung.exe"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mondlandung.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    !ifdef PUBLISHER
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    !endif
    ; The size "Apps" shows, in KiB: what is in the folder now.
    ${GetSize} "$INSTDIR" "/S=0K /G=1" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; A running game holds its program and DLLs: Windows would delete the rest
; and leave those behind, in a folder no entry under "Apps" leads to any
; more. So nothing is removed while it runs; a silent uninstall ends with
; status 2 (aborted).
Function un.WaitForGameClosed
    ${Do}
        ${IfNot} ${FileExists} "$INSTDIR\mondlandung.exe"
            ${Break}
        ${EndIf}
        ; Windows refuses to open a running program for writing.
        ClearErrors
        FileOpen $0 "$INSTDIR\mondlandung.exe" a
        ${IfNot} ${Errors}
            FileClose $0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${APP} läuft noch. Bitte beenden Sie das Spiel und wählen Sie dann „Wiederholen“." \
            /SD IDCANCEL IDRETRY retry
        Abort "${APP} läuft noch; nichts wurde entfernt."
        retry:
    ${Loop}
FunctionEnd

Section "Uninstall"
    Call un.WaitForGameClosed
    Delete "$SMPROGRAMS\${APP}.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Not the working directory while the folder is removed.
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; The directory page writes its sizes with a decimal point ("80.5 MB"). It
; calls .onVerifyInstDir each time right after working them out, so that
; writes them once more the German way ("80,5 MB").
!define DIRPAGE_SPACE_REQUIRED 1023
!define DIRPAGE_SPACE_AVAILABLE 1024

; Stack in: a size, then its unit as a power of 1024 (0 KB, 1 MB, 2 GB).
; Stack out: the size as text with one decimal after a comma, rounded to
; the nearest tenth as the page itself rounds, and its unit.
Function GermanSize
    Exch $1
    Exch
    Exch $0
    Push $2
    Push $3
    ${DoWhile} $0 >= 1048576
        IntOp $0 $0 / 1024
        IntOp $1 $1 + 1
    ${Loop}
    ${If} $0 >= 1024
        IntOp $0 $0 + 51
        IntOp $2 $0 / 1024
        IntOp $3 $0 % 1024
        IntOp $3 $3 * 10
        IntOp $3 $3 / 1024
        IntOp $1 $1 + 1
    ${Else}
        StrCpy $2 $0
        StrCpy $3 0
    ${EndIf}
    ${If} $1 = 0
        StrCpy $1 "$(^Kilo)"
    ${ElseIf} $1 = 1
        StrCpy $1 "$(^Mega)"
    ${ElseIf} $1 = 2
        StrCpy $1 "$(^Giga)"
    ${Else}
        StrCpy $1 " T"
    ${EndIf}
    StrCpy $0 "$2,$3$1$(^Byte)"
    Pop $3
    Pop $2
    Exch
    Pop $1
    Exch $0
FunctionEnd

Function .onVerifyInstDir
    Push $0
    Push $1
    Push $2
    FindWindow $2 "#32770" "" $HWNDPARENT
    GetDlgItem $1 $2 ${DIRPAGE_SPACE_REQUIRED}
    ${If} $1 <> 0
        SectionGetSize ${SecGame} $0
        Push $0
        Push 0
        Call GermanSize
        Pop $0
        SendMessage $1 ${WM_SETTEXT} 0 "STR:$(^SpaceRequired)$0"
        GetDlgItem $1 $2 ${DIRPAGE_SPACE_AVAILABLE}
        ${GetRoot} "$INSTDIR" $0
        ClearErrors
        ${DriveSpace} "$0\" "/D=F /S=M" $0
        ${IfNot} ${Errors}
            Push $0
            Push 1
            Call GermanSize
            Pop $0
            SendMessage $1 ${WM_SETTEXT} 0 "STR:$(^SpaceAvailable)$0"
        ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
