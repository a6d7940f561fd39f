# Sourced by the tests that register the product library through the setup program (the package's
# install, the smoke test of the x86 programs) and read back what the registration wrote.
# The sourcing script sets wine_run (a command that runs a Windows program in its prefix).

# menu_keys BITS: the registry keys of that architecture's library. On 64-bit Windows, and so under
# Wine, a 32-bit program's registration of the class lies in the registry's 32-bit view
# (HKLM\Software\Wow6432Node\Classes\CLSID), but the handler lists under * and Directory are one
# for both views: each architecture has a class and a handler name of its own, so that both can be
# registered at once. The class is read in the view of its architecture (menu_view), the handlers
# in the view of the reg program that reads them: Wine's 64-bit reg with /reg:32 looks for them
# under Wow6432Node, where a 32-bit program never puts them.
menu_keys() {
  case $1 in
    32) menu_class='{0351FEC7-BF79-411B-AB4D-26A256F1985A}' menu_handler='Quillmoss (x86)' ;;
    64) menu_class='{0543D068-EE2C-4787-967B-DF2FED8A9F29}' menu_handler='Quillmoss' ;;
  esac
  menu_view=$1
  class_key="HKLM\\Software\\Classes\\CLSID\\$menu_class"
  handler_keys=("HKLM\\Software\\Classes\\*\\shellex\\ContextMenuHandlers\\$menu_handler"
    "HKLM\\Software\\Classes\\Directory\\shellex\\ContextMenuHandlers\\$menu_handler")
}

# registry_value KEY VIEW [NAME]: a REG_SZ value of the key in that view (32 or 64; empty: reg's
# own), the default value without NAME; nothing when the key or the value is missing.
registry_value() {
  local which=(/ve) name='(Default)' view=()
  [ $# -gt 2 ] && which=(/v "$3") name=$3
  [ -n "$2" ] && view=("/reg:$2")
  { "$wine_run" reg query "$1" "${which[@]}" "${view[@]}" 2>/dev/null || true; } | tr -d '\r' \
    | sed -n "s/^ *$name *REG_SZ *//p"
}

# menu_registration: what the library's registration holds, one field a value: the class's name,
# its library, its threading model and the class each handler names (all empty once removed).
menu_registration() {
  printf '%s|' "$(registry_value "$class_key" "$menu_view")" \
    "$(registry_value "$class_key\\InprocServer32" "$menu_view")" \
    "$(registry_value "$class_key\\InprocServer32" "$menu_view" ThreadingModel)" \
    "$(registry_value "${handler_keys[0]}" "")" "$(registry_value "${handler_keys[1]}" "")"
}
# menu_registration_of LIBRARY: the same for the library registered from that Windows path.
menu_registration_of() { printf '%s|' "Quillmoss rename menu" "$1" Apartment "$menu_class" "$menu_class"; }
menu_unregistered='|||||'

# registry_snapshot FILE: HKLM\Software, both views, as text in FILE; fails when reg wrote none.
# Left out is what Wine changes there by itself: the host's network adapters, which its services
# enumerate into NetworkCards (both views) some seconds after a prefix is made; and the keys without
# values under the Windows Installer's own records, which Wine's msiexec makes at its first install
# and leaves (empty) after the last removal, as Windows keeps them.
registry_snapshot() {
  "$wine_run" reg export 'HKLM\Software' "Z:${1//\//\\}.reg" /reg:64 /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$1.reg" 2>/dev/null | tr -d '\r' | awk 'BEGIN { RS = ""; ORS = "\n\n" }
    /^\[HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Microsoft\\Windows NT\\CurrentVersion\\NetworkCards[]\\]/ { next }
    /^\[HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer|Microsoft\\Windows\\CurrentVersion\\Installer)[]\\]/ \
      && split($0, lines, "\n") == 1 { next }
    { print }' >"$1"
  grep -qx '\[HKEY_LOCAL_MACHINE\\Software\\Classes\]' "$1"
}
