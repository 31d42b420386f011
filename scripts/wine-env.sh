# Shared by the scripts: the Wine settings for a prefix. use_wine_prefix PREFIX sets WINEPREFIX,
# WINEARCH and WINELOADER, switches off Wine's debug chatter and its Mono and Gecko installer
# dialogs.
#
# Every prefix is a 64-bit Windows (WINEARCH=win64). Our users run the 32-bit launcher on 64-bit
# Windows, where it runs under WoW64 and sees the 32-bit registry view redirected to Wow6432Node;
# Wine does the same for the 32-bit programs of the win32 tree in a 64-bit prefix. The 64-bit
# loader starts either kind of program.
use_wine_prefix() {
  export WINEPREFIX=$1
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  export WINEARCH=win64
  export WINELOADER=/usr/lib/wine/wine64
  export WINESERVER=/usr/lib/wine/wineserver64
  # A prefix made by an earlier version of these scripts as a 32-bit Windows is made anew.
  if [ -f "$WINEPREFIX/system.reg" ] && grep -q '^#arch=win32' "$WINEPREFIX/system.reg"; then
    "$WINESERVER" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
}

# The prefix kind the scripts use, for their reports.
wine_prefix_kind() {
  echo "64-bit Wine prefix (WINEARCH=win64; 32-bit programs run under WoW64)"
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
