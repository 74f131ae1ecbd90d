; The comparison installer: the same release files in one solid LZMA stream, installed
; silently (/S) into the folder given with /D=, with an uninstaller written beside them, as a
; minimal installer made with this tool would do.
;   makensis -V2 -DRELEASE=<release folder> -DOUTPUT=<setup.exe> peer-installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
Name "BenchPeer"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\BenchPeer"
RequestExecutionLevel user
SilentInstall silent
ShowInstDetails nevershow
CRCCheck on

Section "Files"
  SetOutPath "$INSTDIR"
  File /r "${RELEASE}/*"
  WriteUninstaller "$INSTDIR\uninstall-peer.exe"
SectionEnd

Section "Uninstall"
  RMDir /r "$INSTDIR"
SectionEnd
