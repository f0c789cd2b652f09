#!/usr/bin/env bash
# `scripts/run --desktop` as the README gives it, started for real from the
# source tree over the build it finds done, on the offscreen platform. A
# person loaded into the desktop (person/person_plugin.cpp) writes down the
# windows and boxes shown and presses the keys asked for. Twice, the second
# time over the settings the first run kept: the main window names the
# example program with no box shown, the automation client's Get_PC reaches
# the target as docs/desktop.md shows it, and File > Exit ends the run with
# status 0 and takes its simulator with it. A third run opens the example's
# source named relative to the folder it starts in. While the second run's
# desktop runs, a second start of the desktop and a second scripts/run
# --desktop with a source line hand their requests to it, which it carries
# out whole, and write no settings; one with a program that is not there
# says so and that the source opens, with status 1, and the desktop's box
# names the file. After File > Exit the runtime folder is empty. Asked for a
# platform the toolkit does not have, the run names it. Nothing is built.
# Usage: run_desktop_test.sh SOURCE_DIR BUILD_DIR PLUGIN_DIR
set -uo pipefail
source "$(dirname "$0")/run_over_build.sh"
plugins=$(cd "${3:?usage: run_desktop_test.sh SOURCE_DIR BUILD_DIR PLUGIN_DIR}" && pwd -P)
[[ -f $plugins/generic/libqelvar_person.so ]] || { echo "FAILED: no person plugin in $plugins/generic" >&2; exit 1; }
run=""
# The run is a process group of its own: what it started goes with it.
before_leaving() { [[ -z $run ]] || { kill -- -"$run" 2>/dev/null; wait "$run" 2>/dev/null; }; }
unset DISPLAY WAYLAND_DISPLAY
artifacts=$build_dir/test-artifacts
mkdir -p "$artifacts"

fail() {
  echo "FAILED: $*" >&2
  echo "--- the person saw:" >&2
  cat "$root/person/seen" >&2 2>/dev/null
  echo "--- scripts/run said:" >&2
  cat "$root/out" "$root/err" >&2 2>/dev/null
  exit 1
}

# The boxes a step expects the person to see; any other is a fault.
exit_box='^box Exit: Do you really want to exit\?$'
expected_boxes=$exit_box

# Waits up to $2 seconds for a line of what the person saw that matches
# the pattern $1; a box shown meanwhile, or the run's end, ends the wait.
seen() {
  local pattern=$1 limit=$2 t
  for ((t = 0; t < limit * 10; t++)); do
    grep -qE -- "$pattern" "$root/person/seen" 2>/dev/null && return 0
    if [[ $pattern != '^box '* ]] && grep '^box ' "$root/person/seen" 2>/dev/null | grep -qvE "$expected_boxes"; then
      fail "a box showed: $(grep '^box ' "$root/person/seen")"
    fi
    kill -0 "$run" 2>/dev/null || fail "scripts/run ended before the person saw /$pattern/"
    # A run that builds first would take minutes, beside the build of
    # whoever started the tests.
    grep -q '^scripts/run: building' "$root/err" &&
      fail "scripts/run began to build: run_programs is not up to date; build it first (scripts/build --tests)"
    sleep 0.1
  done
  fail "the person did not see /$pattern/ within $limit s"
}
ask() { echo "$*" >>"$root/person/do"; }

# The running desktop's settings that a second start would write: where
# its libraries went, and the simulator's port.
start_settings() {
  sed -n -e '/^\[DLLBASEADDRESS\]/,/^\[/p' -e '/^LANPORT=/p' "$XDG_CONFIG_HOME/qelvar/desktop-run/qelvar.ini"
}

# Waits up to 60 s for the desktop's work on a request handed over (a load)
# to end: the running desktop answers a second start before it loads, and
# Check_run answers 260 while work holds the target.
work_done() {
  local reply="" end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    reply=$(cd "$source_dir" && timeout 30 build/bin/qelvar-automation --product qelvar '{"method":"Check_run"}' 2>&1)
    [[ $reply == *'"state":'* && $reply != *'"state":260'* ]] && return 0
    sleep 0.1
  done
  fail "$1: the desktop's work did not end within 60 s; Check_run answered: $reply"
}

# While a run's desktop runs, a second start of the desktop typed in
# another terminal, and a second scripts/run --desktop with a source line,
# hand their requests to it and end: nothing built, no second simulator,
# no settings written, the running desktop's or the user's own. The second
# run's program is loaded (the program counter a step moved is back at the
# program's start) and its source opens at the line.
second_starts() {
  local before status reply
  before=$(start_settings)
  (cd "$source_dir" && QT_QPA_PLATFORM=offscreen exec timeout 60 build/bin/qelvar \
    "-LOAD=$XDG_CONFIG_HOME/qelvar/desktop-run/first_program.elf") </dev/null >"$root/second-out" 2>"$root/second-err"
  status=$?
  ((status == 0)) || fail "a second start of the desktop ended with status $status: $(cat "$root/second-out" "$root/second-err")"
  [[ ! -e $XDG_CONFIG_HOME/qelvar/qelvar.ini ]] ||
    fail "a second start of the desktop wrote the user's own settings: $(cat "$XDG_CONFIG_HOME/qelvar/qelvar.ini")"
  [[ $(start_settings) == "$before" ]] ||
    fail "a second start of the desktop changed the running desktop's settings: $before -> $(start_settings)"
  work_done "the second start's load"
  reply=$(cd "$source_dir" && timeout 30 build/bin/qelvar-automation --product qelvar '{"method":"Step_exe"}' 2>&1)
  [[ $reply == *'"hr":0'* ]] || fail "a step before the second scripts/run --desktop answered: $reply"
  work_done "the step"
  reply=$(cd "$source_dir" && timeout 30 build/bin/qelvar-automation --product qelvar '{"method":"Get_PC"}' 2>&1)
  [[ $reply == *'"hr":0'* && $reply != *'"pc":98304,'* ]] || fail "the step left the program counter at: $reply"
  (cd "$source_dir" && QT_QPA_PLATFORM=offscreen exec timeout 60 scripts/run --desktop -EDIT=examples/first_program.c+20) \
    </dev/null >"$root/second-out" 2>"$root/second-err"
  status=$?
  ((status == 0)) || fail "a second scripts/run --desktop ended with status $status: $(cat "$root/second-out" "$root/second-err")"
  grep -q 'listening on' "$root/second-out" && fail "a second scripts/run --desktop started a simulator"
  grep -q '^scripts/run: building' "$root/second-err" && fail "a second scripts/run --desktop built something"
  [[ $(start_settings) == "$before" ]] ||
    fail "a second scripts/run --desktop changed the running desktop's settings: $before -> $(start_settings)"
  grep -q 'handing the request to it' "$root/second-err" ||
    fail "a second scripts/run --desktop did not say it hands its request over: $(cat "$root/second-err")"
  seen '^status EDIT: \( ?20, ?1 ?\)$' 60
  seen '^inner Source Window \[first_program\.c\]$' 10
  work_done "the second scripts/run --desktop's load"
  reply=$(cd "$source_dir" && timeout 30 build/bin/qelvar-automation --product qelvar '{"method":"Get_PC"}' 2>&1)
  [[ $reply == '{"hr":0,"id":1,"out":{"pc":98304,"ret":1}}' ]] ||
    fail "the second scripts/run --desktop's program was not loaded: Get_PC answered $reply"
  missing_program
  echo "second starts while the desktop runs handed their requests over, carried out, and wrote no settings"
}

# A second start naming a program that is not there, and a source line:
# it says that the program was not loaded, and why, and that the source
# opens, and ends with status 1; the running desktop's box names the file,
# and once the person has read it the source opens at the line.
missing_program() {
  local missing=$root/no-such-program.elf status said
  (cd "$source_dir" && QT_QPA_PLATFORM=offscreen exec timeout 60 build/bin/qelvar "-LOAD=$missing" \
    -EDIT=examples/first_program.c+23) </dev/null >"$root/second-out" 2>"$root/second-err"
  status=$?
  said=$(cat "$root/second-out" "$root/second-err")
  ((status == 1)) || fail "a second start with a program that is not there ended with status $status: $said"
  [[ $said == "qelvar: not loaded: the running instance cannot open the program $missing (No such file or directory); it opens the source $source_dir/examples/first_program.c at line 23" ]] ||
    fail "a second start with a program that is not there said: $said"
  expected_boxes="^box Error: ERROR 1551: Can't open the target file $(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$missing")\$|$expected_boxes"
  seen "^box Error: ERROR 1551: Can't open the target file" 30
  grep '^box Error: ' "$root/person/seen" | grep -qvE "$expected_boxes" &&
    fail "the running desktop's box did not name the file: $(grep '^box Error: ' "$root/person/seen")"
  ask "keys Return"
  seen '^status EDIT: \( ?23, ?1 ?\)$' 30
  echo "a second start with a program that is not there named it, said the source opens, and ended with status 1"
}

# run NAME [WORD...]: one start, with the desktop's words, from the main
# window to File > Exit.
run_once() {
  local name=$1
  shift
  expected_boxes=$exit_box
  rm -rf "$root/person"
  mkdir "$root/person"
  (cd "$source_dir" &&
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=qelvarperson:$root/person \
      exec setsid scripts/run --desktop "$@") </dev/null >"$root/out" 2>"$root/err" &
  run=$!
  seen '^window qelvar \[.*/desktop-run/first_program\.elf\]' 60
  # A source named relative to the folder the run was started in opens
  # there, at its line, in a window of its own, with no error shown.
  if [[ $* == -EDIT=* ]]; then
    seen '^inner Source Window \[first_program\.c\]$' 30
    seen '^status EDIT: \( ?26, ?1 ?\)$' 10
  fi

  # The simulator's line, and the port the desktop's settings name.
  local line port_hex sim="" child
  line=$(head -n 1 "$root/out")
  [[ $line =~ ^listening\ on\ 127\.0\.0\.1:[0-9]+\ \(([0-9A-F]+)\)$ ]] || fail "$name: no simulator line: $line"
  port_hex=${BASH_REMATCH[1]}
  grep -qx "LANPORT=$port_hex" "$XDG_CONFIG_HOME/qelvar/desktop-run/qelvar.ini" ||
    fail "$name: the settings' link is not the simulator's port $port_hex: $(grep LANPORT "$XDG_CONFIG_HOME/qelvar/desktop-run/qelvar.ini")"
  for child in $(cat /proc/"$run"/task/*/children 2>/dev/null); do
    [[ $(cat "/proc/$child/comm" 2>/dev/null) == qelvarsim ]] && sim=$child
  done
  [[ -n $sim ]] || fail "$name: scripts/run has no qelvarsim running"

  # From another terminal, as docs/desktop.md shows it.
  local reply
  reply=$(cd "$source_dir" && timeout 30 build/bin/qelvar-automation --product qelvar '{"method":"Get_PC"}' 2>&1)
  [[ $reply == '{"hr":0,"id":1,"out":{"pc":98304,"ret":1}}' ]] || fail "$name: Get_PC answered: $reply"
  [[ $name != again ]] || second_starts

  [[ -n ${QELVAR_NO_SCREENSHOT_FILES:-} && ${QELVAR_NO_SCREENSHOT_FILES} != 0 ]] ||
    ask "shot $artifacts/scripts-run-desktop-$name.png"
  ask "keys Alt+F"
  seen '^menu &File$' 10
  ask "keys X"
  seen '^box Exit: Do you really want to exit\?$' 10
  ask "keys Return"
  ended_within "$run" 30 || fail "$name: scripts/run did not end within 30 s of File > Exit"
  run=""
  ((ended == 0)) || fail "$name: scripts/run ended with status $ended after File > Exit"
  [[ $(cat "/proc/$sim/comm" 2>/dev/null) != qelvarsim ]] || fail "$name: the simulator $sim is left running"
  grep '^box ' "$root/person/seen" | grep -vE "$expected_boxes" && fail "$name: a box showed"
  # What the desktop made in the runtime folder goes with it.
  [[ -z $(find "$XDG_RUNTIME_DIR" -mindepth 1) ]] ||
    fail "$name: the desktop left in its runtime folder: $(find "$XDG_RUNTIME_DIR" -mindepth 1)"
  grep -q '^scripts/run: building' "$root/err" && fail "$name: scripts/run built something"
  echo "$name: the main window named the program, Get_PC answered, File > Exit ended the run with status 0"
}

# A platform the toolkit does not have is named as the reason, not taken
# for a display that is missing: status 1, and the run's simulator gone
# with it.
(cd "$source_dir" && QT_QPA_PLATFORM=bogusplat exec setsid scripts/run --desktop) </dev/null >"$root/out" 2>"$root/err" &
run=$!
ended_within "$run" 60 || fail "scripts/run --desktop on the platform bogusplat did not end within 60 s"
session=$run
run=""
((ended == 1)) || fail "scripts/run --desktop on the platform bogusplat ended with status $ended, not 1"
grep -q '^qelvar: start-up failed: the platform "bogusplat" could not be loaded: the toolkit has no platform plugin' \
  "$root/err" || fail "scripts/run --desktop on the platform bogusplat did not name the platform"
! grep -q 'no display was found' "$root/err" || fail "scripts/run --desktop on the platform bogusplat blamed the display"
! grep -q '^scripts/run: building' "$root/err" || fail "scripts/run --desktop on the platform bogusplat built something"
! pgrep -s "$session" >/dev/null || fail "scripts/run --desktop on the platform bogusplat left $(pgrep -s "$session" -l)"
echo "bogusplat: the platform named, status 1"

run_once first
run_once again
run_once relative-edit -EDIT=examples/first_program.c+26
