#!/usr/bin/env bash
# Every program under scripts/ prints its usage for --help (status 0, on
# standard output) and refuses an argument it does not know (status 2,
# the reason on standard error), and neither starts any work: no package
# check, no configure, no build, no test run. The scripts run from a copy
# of the folder, beside stand-ins for the tools they would start, which
# note each call.
# Usage: script_usage_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: script_usage_test.sh SOURCE_DIR}
root=$(mktemp -d)
trap 'rm -rf -- "$root"' EXIT
tree=$root/tree
mkdir -p "$tree" "$root/bin"
cp -R "$source_dir/scripts" "$tree/scripts"
# The tools a script's work begins with.
for tool in cmake ctest ninja apt-get dpkg-query clang clang++ gcc g++ Xvfb xdotool; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$root" >"$root/bin/$tool"
  chmod +x "$root/bin/$tool"
done
export PATH=$root/bin:$PATH

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs one script with the arguments; sets status, out and err.
run() {
  local script=$1
  shift
  : >"$root/calls"
  find "$tree" -mindepth 1 -maxdepth 1 ! -name scripts -exec rm -rf {} +
  timeout 30 "$tree/scripts/$script" "$@" </dev/null >"$root/out" 2>"$root/err"
  status=$?
  out=$(cat "$root/out")
  err=$(cat "$root/err")
}

# Nothing started and nothing made in the tree.
check_no_work() {
  local what=$1
  [[ ! -s $root/calls ]] || fail "$what started work: $(tr '\n' ';' <"$root/calls")"
  local made
  made=$(ls -A "$tree")
  [[ $made == scripts ]] || fail "$what made files in the tree: $(echo "$made" | tr '\n' ' ')"
}

checked=()
for path in "$tree"/scripts/*; do
  [[ -f $path && -x $path ]] || continue
  script=${path##*/}
  checked+=("$script")
  run "$script" --help
  [[ $status == 0 ]] || fail "scripts/$script --help: status $status, not 0 (stderr: ${err:0:300})"
  [[ $out == *"$script"* ]] || fail "scripts/$script --help: no usage naming the script on standard output"
  check_no_work "scripts/$script --help"
  run "$script" --no-such-option
  [[ $status == 2 ]] || fail "scripts/$script --no-such-option: status $status, not 2"
  [[ -n $err ]] || fail "scripts/$script --no-such-option: no reason on standard error"
  check_no_work "scripts/$script --no-such-option"
done

# Arguments that are wrong only for the script they are given to.
bad_arguments=(
  "fuzz|no_such_fuzz"
  "fuzz|../fuzz/x_fuzz"
  "run|--script"
  "run|--interactive --sttrict"
  "run|--desktop --bogus"
  "run|--desktop -LOAD"
  "run|--desktop -INITDIR=/tmp"
  "run|--desktop -LOAD=prog.elf extra"
  "build|--run --desktop"
  "test|extra"
  "setup|extra"
  "saved-state-sweep|--jobs"
  "asan|--target"
  "newcomer-desktop|--display"
  "build-progress|build session_programs"
  "fuzz-run|faults-folder-alone"
)
for case in "${bad_arguments[@]}"; do
  script=${case%%|*}
  read -r -a words <<<"${case#*|}"
  run "$script" "${words[@]}"
  [[ $status == 2 ]] || fail "scripts/$script ${words[*]}: status $status, not 2"
  [[ -n $err ]] || fail "scripts/$script ${words[*]}: no reason on standard error"
  check_no_work "scripts/$script ${words[*]}"
done

# A script of commands that cannot be run is named before anything is
# built or started: status 1, as the session gives it.
for script in no-such-file.scr /dev/null "$root"; do
  run run --script "$script" --strict
  [[ $status == 1 ]] || fail "scripts/run --script $script: status $status, not 1"
  [[ $err == *"cannot run the script"* ]] || fail "scripts/run --script $script: no reason on standard error"
  check_no_work "scripts/run --script $script"
done

# The folder's scripts were found: a test that checked none would pass.
for needed in test fuzz run build; do
  [[ " ${checked[*]} " == *" $needed "* ]] || fail "scripts/$needed was not checked"
done
((failures == 0)) || exit 1
echo "checked ${#checked[@]} scripts: ${checked[*]}"
