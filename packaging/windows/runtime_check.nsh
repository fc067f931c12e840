; Whether the Windows web view runtime is installed, by the registry values that its installers
; leave: the version "pv" of the runtime's client key, per machine (64-bit Windows) or per user.
; A value that is absent, empty or 0.0.0.0 means no runtime. Pushes 1 (present) or 0 (missing).
!include LogicLib.nsh

!define ORVEX_RUNTIME_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

!macro OrvexRuntimeCheckFunction PREFIX
Function ${PREFIX}WebViewRuntimePresent
  Push $0
  Push $1
  StrCpy $1 0
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${ORVEX_RUNTIME_CLIENT}" "pv"
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    StrCpy $1 1
  ${EndIf}
  ReadRegStr $0 HKCU "Software\${ORVEX_RUNTIME_CLIENT}" "pv"
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    StrCpy $1 1
  ${EndIf}
  ; Restore $0 and $1 and leave the answer on the stack.
  Exch $1
  Exch
  Pop $0
FunctionEnd
!macroend
