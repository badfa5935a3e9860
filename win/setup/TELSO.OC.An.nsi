; The setup program of TELSO.OC.An: a per-user installation (no
; administrator rights) under %LOCALAPPDATA%\Programs\TELSO.OC.An, with the
; folders Data and Results beside the programs, a Start-menu shortcut,
; "Open with" for result files (.cry, .txt) and an uninstaller that keeps
; whatever the user has in Data and Results.
;
;   makensis -DBIN=<folder of telso-oc.exe> -DICON=<icon> -DOUTFILE=<setup.exe> -DVERSION=<x.y> TELSO.OC.An.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define PRODUCT "TELSO.OC.An"
!define PROGRAM "telso-oc.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define APP_KEY "Software\Classes\Applications\${PROGRAM}"
!define PROG_ID "TELSO.OC.An.Result"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION}: установка"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "Software\${PRODUCT}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2003-2026 TELSO team"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "${PRODUCT}"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BIN}\telso-oc.exe"
  File "${BIN}\telso-oc-cli.exe"
  CreateDirectory "$INSTDIR\Data"
  CreateDirectory "$INSTDIR\Results"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKCU "Software\${PRODUCT}" "InstallDir" "$INSTDIR"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  ; "Open with" for result files: the program as an application that opens
  ; them, listed for both extensions, without taking .txt over from the
  ; user's editor.
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".cry" ""
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".txt" ""
  WriteRegStr HKCU "Software\Classes\${PROG_ID}" "" "Результаты «Оперативный счет»"
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr HKCU "Software\Classes\.cry\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKCU "Software\Classes\.txt\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKCU "Software\Classes\.cry\OpenWithList\${PROGRAM}" "" ""
  WriteRegStr HKCU "Software\Classes\.txt\OpenWithList\${PROGRAM}" "" ""

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "TELSO team"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\telso-oc.exe"
  Delete "$INSTDIR\telso-oc-cli.exe"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The user's records and saved results stay; empty folders go.
  RMDir "$INSTDIR\Data"
  RMDir "$INSTDIR\Results"
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${APP_KEY}"
  DeleteRegKey HKCU "Software\Classes\${PROG_ID}"
  DeleteRegValue HKCU "Software\Classes\.cry\OpenWithProgids" "${PROG_ID}"
  DeleteRegValue HKCU "Software\Classes\.txt\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey HKCU "Software\Classes\.cry\OpenWithList\${PROGRAM}"
  DeleteRegKey HKCU "Software\Classes\.txt\OpenWithList\${PROGRAM}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.cry\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.cry\OpenWithList"
  DeleteRegKey /ifempty HKCU "Software\Classes\.cry"
  DeleteRegKey HKCU "Software\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
