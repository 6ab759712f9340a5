# Sourced by the scripts. start_virtual_display <folder>: starts Xvfb on a
# free display (its number comes back through -displayfd into
# <folder>/display), exports DISPLAY and sets VIRTUAL_DISPLAY_PID, which the
# caller ends.
start_virtual_display() {
  command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian package xvfb)" >&2; return 1; }
  local file="$1/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$file" >"$1/xvfb.out" 2>&1 &
  VIRTUAL_DISPLAY_PID=$!
  for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.1; done
  [ -s "$file" ] || { echo "Xvfb did not start (see $1/xvfb.out)" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$file")"
}
