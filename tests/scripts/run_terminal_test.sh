#!/usr/bin/env bash
# The terminal commands of the README and docs/command-language.md,
# `scripts/run` alone and with each of --interactive, --script, --settings
# and --link sim|settings, and the serial link of docs/real-board.md,
# started for real from the source tree over the build they find done:
# each reaches the target (the program counter read back), ends with the
# status the pages give, and builds nothing.
# Usage: run_terminal_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/run_over_build.sh"
sim=""
before_leaving() { [[ -z $sim ]] || { kill "$sim" 2>/dev/null; kill -CONT "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }; }

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# check NAME STATUS INPUT PATTERN... -- WORD...: scripts/run with the words,
# the input on standard input, ends with the status and prints a line like
# each pattern (an extended regular expression; "!" before one: no such
# line), and builds nothing.
check() {
  local name=$1 want=$2 input=$3
  shift 3
  local -a patterns=()
  while [[ $1 != -- ]]; do patterns+=("$1"); shift; done
  shift
  local status=0
  (cd "$source_dir" && printf '%b' "$input" | timeout 60 scripts/run "$@") >"$root/out" 2>"$root/err" || status=$?
  ((status == want)) || fail "$name: status $status, not $want"
  local pattern
  for pattern in "${patterns[@]}"; do
    if [[ $pattern == '!'* ]]; then
      ! grep -qE -- "${pattern#!}" "$root/out" || fail "$name: a line like /${pattern#!}/"
    else
      grep -qE -- "$pattern" "$root/out" "$root/err" || fail "$name: no line like /$pattern/"
    fi
  done
  ! grep -q '^scripts/run: building' "$root/err" || fail "$name: scripts/run built something"
  if ((failures)); then
    echo "--- scripts/run $* said:" >&2
    cat "$root/out" "$root/err" >&2
    exit 1
  fi
  echo "$name: status $status"
}

started='^starting the simulated target$'
pc='^PC: 000000$'

check "a short session" 0 '' '^connected: LAN:127\.0\.0\.1' '^stopped at 002000h$' --
check "typed commands" 0 'r pc\nquit\ny\n' "$started" "$pc" -- --interactive
printf 'r pc\nno_such_command\n' >"$root/first.scr"
check "a script" 0 '' "$pc" '^ERROR 2601: Command name is wrong\.$' -- --script "$root/first.scr"
check "a strict script" 3 '' "$pc" -- --script "$root/first.scr" --strict

# The settings' alias "pc" stands for the command "r".
printf '[ALIAS]\nalias000=pc r\n' >"$root/aliased.ini"
cp "$root/aliased.ini" "$root/aliased.kept"
check "typed commands from a copy of settings" 0 'pc pc\n' "$pc" -- --settings "$root/aliased.ini"
cmp -s "$root/aliased.ini" "$root/aliased.kept" || fail "--settings wrote the file it was given"

check "a simulated target of its own" 0 'r pc\n' "$started" "$pc" -- --link sim

# The stored link: the simulator started by hand as docs/desktop.md does, and
# the settings written by hand for it.
mkfifo "$root/sim-out"
"$build_dir/bin/qelvarsim" --tcp 0 >"$root/sim-out" &
sim=$!
exec 3<"$root/sim-out"
read -r -t 30 line <&3 || { fail "qelvarsim did not start"; exit 1; }
[[ $line =~ ^listening\ on\ 127\.0\.0\.1:[0-9]+\ \(([0-9A-F]+)\)$ ]] || { fail "qelvarsim said: $line"; exit 1; }
mkdir -m 700 "$XDG_CONFIG_HOME/qelvar"
printf '[PARLEX]\nIF=2\nIPADDR=127.0.0.1\nLANPORT=%s\n' "${BASH_REMATCH[1]}" >"$XDG_CONFIG_HOME/qelvar/qelvar.ini"
check "the stored link" 0 'r pc\n' "$pc" "!$started" -- --link settings

# A board's serial monitor, stood in for by the simulator on a
# pseudo-terminal, reached through the settings docs/real-board.md gives,
# and the texts that page quotes for a port that does not open and for a
# monitor that does not answer, as the session prints them.
kill "$sim"
wait "$sim" 2>/dev/null
exec 3<&-
"$build_dir/bin/qelvarsim" --pty --kind 1 >"$root/sim-out" &
sim=$!
exec 3<"$root/sim-out"
read -r -t 30 port <&3 || { fail "qelvarsim --pty did not start"; exit 1; }
[[ $port == /dev/* ]] || { fail "qelvarsim --pty said: $port"; exit 1; }
page=$source_dir/docs/real-board.md
# The page's indented block that starts with [PARLEX] and IF=1, unindented.
board=$(awk '/^    \[PARLEX\]$/ { getline next_line; if (next_line == "    IF=1") { print "[PARLEX]"; print "IF=1"; keep = 1 }; next }
             keep && /^    / { print substr($0, 5); next } { keep = 0 }' "$page")
grep -qx 'PortName=/dev/[^ ]*' <<<"$board" || { fail "docs/real-board.md gives no serial settings with a PortName: $board"; exit 1; }
sed "s|^PortName=.*|PortName=$port|" <<<"$board" >"$root/board.ini"
grep -q 'scripts/run --settings board.ini --link settings$' "$page" || fail "docs/real-board.md no longer runs board.ini so"
check "a board's serial monitor" 0 'r pc\n' "$pc" "!$started" -- --settings "$root/board.ini" --link settings

# says_as_page NAME ERROR SETTINGS: the session through the settings ends
# with status 1 and prints the page's text for the error as it stands.
says_as_page() {
  local name=$1 error=$2 settings=$3 status=0 text said
  text=$(tr -s ' \n' '  ' <"$page" | grep -oE "\"[^\"]+\" \(error $error\)" | sed -E 's/^"(.*)" \(error [0-9]+\)$/\1/')
  [[ -n $text ]] || { fail "$name: docs/real-board.md quotes no text for error $error"; return; }
  (cd "$source_dir" && printf 'r pc\n' | timeout 60 scripts/run --settings "$settings" --link settings) \
    >"$root/out" 2>"$root/err" || status=$?
  ((status == 1)) || fail "$name: status $status, not 1"
  said=$(cat "$root/out" "$root/err" | tr -s ' \n' '  ')
  [[ $said == *"Error: $text ERROR($error)"* ]] || fail "$name: the page says \"$text\"; the session said: $said"
  echo "$name: status $status"
}
sed "s|^PortName=.*|PortName=/dev/qelvar-no-such-port-$$|" <<<"$board" >"$root/no-port.ini"
says_as_page "a serial port that is not there" 16005 "$root/no-port.ini"
# A name that is no path: it is not opened, and no other port is opened in
# its place.
sed "s|^PortName=.*|PortName=ttyUSB-qelvar-no-such-port|" <<<"$board" >"$root/no-path.ini"
says_as_page "a port name that is no path" 16005 "$root/no-path.ini"
# The monitor stopped: the port stays open and nothing answers.
kill -STOP "$sim"
{ cat "$root/board.ini"; printf '[OTHER]\nTIMEOUT=1\n'; } >"$root/silent.ini"
says_as_page "a monitor that does not answer" 16014 "$root/silent.ini"
kill -CONT "$sim"
((failures == 0)) || exit 1
