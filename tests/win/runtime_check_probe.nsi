; Runs the installer's web view runtime check alone and reports its decision as the exit code:
; 11 when the runtime is present, 10 when it is missing.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "${ORVEX_OUTFILE}"

!include "runtime_check.nsh"
!insertmacro OrvexRuntimeCheckFunction ""

Section
  Call WebViewRuntimePresent
  Pop $0
  IntOp $0 $0 + 10
  SetErrorLevel $0
SectionEnd
