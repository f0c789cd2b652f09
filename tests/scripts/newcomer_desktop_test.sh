#!/usr/bin/env bash
# scripts/newcomer-desktop as a person starts it, over the build it finds
# done. A display another X server has (a server of the test's own, or a
# lock file naming a process that runs, as a server leaves it) is refused
# at once, with status 2 and the reason, before anything is built or
# started; ended by a SIGTERM before its first screenshot it leaves no
# folder; and a caller whose toolkit platform is Wayland still gets the
# walk on the walk's own X server, as far as its first screenshot of the
# desktop with the example loaded. The displays are the first free ones
# from QELVAR_TEST_DISPLAY_FROM (170 when unset).
# Usage: newcomer_desktop_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/run_over_build.sh"
for tool in Xvfb xdotool xwd xwininfo xclip python3; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (scripts/setup installs it)"; exit 77; }
done
server=""
walk=""
lock=""
# The walk is a process group of its own: what it started goes with it.
end_walk() {
  [[ -n $walk ]] || return 0
  kill -- -"$walk" 2>/dev/null
  local t
  for ((t = 0; t < 100; t++)); do
    kill -0 -- -"$walk" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- -"$walk" 2>/dev/null
  wait "$walk" 2>/dev/null
  walk=""
}
before_leaving() {
  end_walk
  [[ -z $server ]] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
  [[ -z $lock ]] || rm -f "$lock"
}
export TMPDIR=$root

fail() {
  echo "FAILED: $*" >&2
  echo "--- the walk said:" >&2
  cat "$root/out" "$root/err" >&2 2>/dev/null
  exit 1
}

# A display number after $1 that no server has and no lock file names.
free_display() {
  local n
  for ((n = $1; n < $1 + 50; n++)); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { echo "$n"; return 0; }
  done
  fail "no free display from :$1 to :$(($1 + 49))"
}
from=${QELVAR_TEST_DISPLAY_FROM:-170}

# walk_started ARGUMENT...: the walk, started as a person starts it.
walk_started() {
  (cd "$source_dir" && exec setsid scripts/newcomer-desktop "$@") </dev/null >"$root/out" 2>"$root/err" &
  walk=$!
}

# refused DISPLAY WHAT: the walk on the display ends within 30 s, with
# status 2 and the reason, having started nothing.
refused() {
  walk_started --display "$1"
  ended_within "$walk" 30 || fail "the walk on $2 ($1) did not end within 30 s"
  walk=""
  ((ended == 2)) || fail "the walk on $2 ($1) ended with status $ended, not 2"
  grep -q "^scripts/newcomer-desktop: the display $1 is in use" "$root/err" ||
    fail "the walk on $2 ($1) did not say that the display is in use"
  [[ -z $(ls -A "$root" | grep '^qelvar-newcomer-') ]] || fail "the walk on $2 ($1) began: it made its folder"
  echo "refused: $2 ($1)"
}

# A server of the test's own, up once it has written its display number.
n=$(free_display "$from")
mkfifo "$root/ready"
Xvfb ":$n" -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$root/ready" >"$root/xvfb.log" 2>&1 &
server=$!
exec 4<"$root/ready"
up=""
read -r -t 120 up <&4
exec 4<&-
[[ $up == "$n" ]] || fail "the test's X server on :$n did not start within 120 s: $(cat "$root/xvfb.log")"
refused ":$n" "a display with a server"

# A lock file naming a process that runs: a server would not start there.
m=$(free_display $((n + 1)))
lock=/tmp/.X$m-lock
printf '%10d\n' $$ >"$lock"
refused ":$m" "a display with a lock file"
rm -f "$lock"
lock=""

# The walk says first what it does and how long it takes; ended by a
# SIGTERM before its first screenshot, it leaves no folder. The virtual X
# server is a stand-in that never says it is up, so the walk waits for it
# with its folder made, and notes that it was started.
mkdir "$root/stand-in"
printf '#!/bin/sh\n: >"%s/xvfb-started"\nexec sleep 600\n' "$root" >"$root/stand-in/Xvfb"
chmod +x "$root/stand-in/Xvfb"
# The walk chooses its display itself, right before it starts the server:
# one the test chose could be taken meanwhile by another run's server.
PATH=$root/stand-in:$PATH walk_started
for ((i = 0; i < 1200; i++)); do
  [[ -e $root/xvfb-started ]] && break
  kill -0 "$walk" 2>/dev/null || fail "the walk ended before it started its X server"
  sleep 0.1
done
[[ -e $root/xvfb-started ]] || fail "the walk did not start its X server within 120 s"
first=$(head -n 1 "$root/out")
[[ $first == "scripts/newcomer-desktop: a newcomer's walk through the desktop on the virtual X server :"*": "*"about three minutes"* ]] ||
  fail "the walk's first line does not say what it does and how long it takes: $first"
kill -TERM "$walk"
ended_within "$walk" 30 || fail "the walk did not end within 30 s of a SIGTERM"
walk=""
((ended != 0)) || fail "the walk ended by a SIGTERM with status 0"
left=$(ls -A "$root" | grep '^qelvar-newcomer-')
[[ -z $left ]] || fail "the walk ended by a SIGTERM left $left: $(ls -AR "$root/$left" | tr '\n' ' ')"
echo "ended by a SIGTERM before its first screenshot, the walk left nothing"

# The caller's platform is Wayland (with a compositor that is not there):
# the walk's desktop shows on the walk's server all the same.
w=$(free_display $((n + 1)))
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=qelvar-test-no-compositor walk_started --display ":$w"
for ((t = 0; t < 3000; t++)); do
  grep -qx '  01-started.png' "$root/out" 2>/dev/null && break
  kill -0 "$walk" 2>/dev/null || fail "the walk with the Wayland platform ended before its first screenshot"
  sleep 0.1
done
grep -qx '  01-started.png' "$root/out" ||
  fail "the walk with the Wayland platform took no screenshot of the started desktop within 300 s"
grep -qx "newcomer run on :$w, screenshots in .*" "$root/out" || fail "the walk did not run on :$w"
end_walk
echo "the walk with the Wayland platform started its desktop on its own server (:$w)"
