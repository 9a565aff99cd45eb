# Sourced by the desktop tests and benchmarks: guard_lookups LOG preloads the resolver guard
# into every program started from here on. A lookup of any host but the loopback one then
# fails and leaves the host's name as a line of LOG, which the caller checks at the end.
guard_lookups() {
  local guard=$top/build/native/src/kvilta_resolver_guard.so
  [ -f "$guard" ] || { echo "$guard is missing; run make build" >&2; return 1; }
  : >"$1"
  export LD_PRELOAD=$guard${LD_PRELOAD:+:$LD_PRELOAD} KVILTA_RESOLVER_LOG=$1
  # The program's own update check goes to a proxy on a closed loopback port; the test driver
  # points its update service at such a port itself.
  export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 no_proxy="" NO_PROXY=""
}
