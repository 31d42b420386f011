# Shared by the scripts: the Wine settings for a prefix. use_wine_prefix PREFIX sets WINEPREFIX,
# WINEARCH and WINELOADER from the prefix's tree (build/win32 runs 32-bit Wine, build/win64
# 64-bit Wine), switches off Wine's debug chatter and its Mono and Gecko installer dialogs.
use_wine_prefix() {
  export WINEPREFIX=$1
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  case "$WINEPREFIX" in
    */win64/*)
      export WINEARCH=win64
      export WINELOADER=/usr/lib/wine/wine64
      export WINESERVER=/usr/lib/wine/wineserver64
      ;;
    *)
      export WINEARCH=win32
      export WINELOADER=/usr/lib/wine/wine
      export WINESERVER=/usr/lib/wine/wineserver32
      ;;
  esac
}

# Keeps one wineserver alive for a whole run, with the prefix's system processes (services and
# drivers) already started outside any test's pipes: a test runner waits for every process that
# holds a test's output open, and those processes would otherwise inherit it.
start_persistent_wineserver() {
  "$WINESERVER" -p
  "$WINELOADER" wineboot </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() {
  "$WINESERVER" -k 2>/dev/null || true
}

# True when this machine can execute 32-bit x86 code (some kernels have IA-32 emulation off).
machine_runs_32bit_code() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}
