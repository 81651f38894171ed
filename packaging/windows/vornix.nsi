; The Windows installer: per user, without administrator rights. It puts
; the game in the user's programs folder with a Start-menu entry and an
; uninstaller; the uninstaller leaves the player's scores and settings
; (%APPDATA%\Vornix) alone.
;   makensis -DVERSION=1.0.0 -DSTAGE=dir -DOUTFILE=setup.exe vornix.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is not given"
!endif
!ifndef STAGE
  !error "STAGE (the folder of the game's files) is not given"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornix"

Name "Vornix ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vornix"
InstallDirRegKey HKCU "Software\Vornix" "InstallDir"
ShowInstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vornix"
VIAddVersionKey "FileDescription" "Vornix installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "See LICENSE.txt"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vornix"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\vornix.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\data"
  File /r "${STAGE}\data\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Vornix"
  CreateShortcut "$SMPROGRAMS\Vornix\Vornix.lnk" "$INSTDIR\vornix.exe" "" "$INSTDIR\vornix.exe" 0
  CreateShortcut "$SMPROGRAMS\Vornix\Uninstall Vornix.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\Vornix" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vornix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vornix.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Vornix\Vornix.lnk"
  Delete "$SMPROGRAMS\Vornix\Uninstall Vornix.lnk"
  RMDir "$SMPROGRAMS\Vornix"
  ; Only what the installer put there: the player's files live elsewhere.
  RMDir /r "$INSTDIR\data"
  Delete "$INSTDIR\vornix.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Vornix"
SectionEnd
