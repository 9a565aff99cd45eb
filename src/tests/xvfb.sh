# Sourced by the desktop tests and benchmarks: start_xvfb LOG starts an X server on a free
# display, exports DISPLAY and sets $xvfb to its process id (empty when none could start).
start_xvfb() {
  xvfb=""
  # A display nobody uses; another run may take one at the same moment, so retry.
  for n in $(seq 71 130); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$1" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
      xdpyinfo -display ":$n" >/dev/null 2>&1 && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then export DISPLAY=":$n"; return 0; fi
    kill "$xvfb" 2>/dev/null || true
    xvfb=""
  done
  return 1
}
