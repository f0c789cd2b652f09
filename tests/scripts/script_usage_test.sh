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
  # The reason, short, names the script as it is typed: not its whole help.
  [[ $err == "scripts/$script: "* && $(wc -l <"$root/err") -le 2 ]] ||
    fail "scripts/$script --no-such-option: no short reason beginning \"scripts/$script: \": ${err:0:300}"
  check_no_work "scripts/$script --no-such-option"
done

# Arguments that are wrong only for the script they are given to; a
# program that is there, so that only the word after it is wrong.
touch "$root/prog.elf"
bad_arguments=(
  "fuzz|no_such_fuzz"
  "fuzz|../fuzz/x_fuzz"
  "run|--script"
  "run|--interactive --sttrict"
  "run|--desktop --bogus"
  "run|--desktop -LOAD"
  "run|--desktop -INITDIR=/tmp"
  "run|--desktop -LOAD=$root/prog.elf extra"
  "run|--desktop -EDIT=+42"
  "run|--desktop -SCRI=\"\""
  "run|--link bogus"
  "run|--interactive --link"
  "build|--run --desktop"
  "test|extra"
  "setup|extra"
  "saved-state-sweep|--jobs"
  "asan|--target"
  "newcomer-desktop|--display"
  "newcomer-desktop|--display 5"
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

# What the desktop's options that scripts/run --desktop does not take are
# for, named in the reason: status 2, before anything is built or started.
refused_desktop_words=(
  "-INITDIR=/tmp|chooses the settings file itself"
  "-PROFILENAME=x.ini|chooses the settings file itself"
  "-Automation|for an automation client"
  "/Embedding|for an automation client"
  "-RegServer|automation server's registration"
  "/unregserver|automation server's registration"
  "-zim=socket|for a development environment"
  "/ZDI=channel|for a development environment"
)
for case in "${refused_desktop_words[@]}"; do
  word=${case%%|*}
  run run --desktop "$word"
  [[ $status == 2 ]] || fail "scripts/run --desktop $word: status $status, not 2"
  [[ $err == *"'$word' is not for scripts/run --desktop"*"${case#*|}"* ]] ||
    fail "scripts/run --desktop $word: the reason does not say what the option is for: $err"
  check_no_work "scripts/run --desktop $word"
done

# A script of commands (of --script, or named alone or by -SCRI after
# --desktop), the settings of --settings, and the program of -LOAD and the
# source of -EDIT after --desktop, that cannot be read are named with what
# is wrong with them before anything is built or started: status 1, as the
# session gives it. The desktop's options in each spelling it reads: any
# case, the value after "=", in quotes, after " = " or as the next word.
mkfifo "$root/pipe.scr"
mkdir "$root/folder.scr"
unreadable=(
  "--script $root/no-such-file.scr --strict|cannot run the script $root/no-such-file.scr: no such file"
  "--script /dev/null|cannot run the script /dev/null: not a regular file (a pipe or a device)"
  "--script $root|cannot run the script $root: a folder, not a script file"
  "--desktop $root/no-such-file.scr|cannot run the script $root/no-such-file.scr: no such file"
  "--desktop $root/folder.scr|cannot run the script $root/folder.scr: a folder, not a script file"
  "--desktop $root/pipe.scr|cannot run the script $root/pipe.scr: not a regular file (a pipe or a device)"
  "--settings $root/no-such-file.ini|cannot read the settings $root/no-such-file.ini: no such file"
  "--settings $root|cannot read the settings $root: a folder, not a settings file"
  "--settings $root/pipe.scr|cannot read the settings $root/pipe.scr: not a regular file (a pipe or a device)"
  "--settings /dev/null --interactive|cannot read the settings /dev/null: not a regular file (a pipe or a device)"
  "--desktop -SCRI=$root/no-such-file.scr|cannot run the script $root/no-such-file.scr: no such file"
  "--desktop -scri $root/folder.scr|cannot run the script $root/folder.scr: a folder, not a script file"
  "--desktop -Scri = $root/pipe.scr|cannot run the script $root/pipe.scr: not a regular file (a pipe or a device)"
  "--desktop -SCRI= /dev/null|cannot run the script /dev/null: not a regular file (a pipe or a device)"
  "--desktop -SCRI=\"$root/no-such-file\"|cannot run the script $root/no-such-file: no such file"
  "--desktop -UnRegister -SCRI =$root|cannot run the script $root: a folder, not a script file"
  "--desktop -LOAD=$root/no-such-file.elf|cannot load the program $root/no-such-file.elf: no such file"
  "--desktop -load $root|cannot load the program $root: a folder, not a program file"
  "--desktop -Load = $root/pipe.scr|cannot load the program $root/pipe.scr: not a regular file (a pipe or a device)"
  "--desktop -LOAD=\"/dev/null\"|cannot load the program /dev/null: not a regular file (a pipe or a device)"
  "--desktop -EDIT=$root/no-such-file.c+42|cannot open the source $root/no-such-file.c: no such file"
  "--desktop -edit $root/folder.scr+3|cannot open the source $root/folder.scr: a folder, not a source file"
  "--desktop -Edit = $root/pipe.scr|cannot open the source $root/pipe.scr: not a regular file (a pipe or a device)"
  "--desktop -EDIT=\"/dev/null+7\"|cannot open the source /dev/null: not a regular file (a pipe or a device)"
)
# A file name may hold blanks: given as one word (the shell's quotes taken
# off, or a launcher's kept), the blanks inside are the name's own. Words
# are separated by ";" here.
mkdir "$root/a folder.scr" "$root/an  odd	name"
unreadable_with_blanks=(
  "--desktop;-SCRI=$root/no such file.scr|cannot run the script $root/no such file.scr: no such file"
  "--desktop;-SCRI=\"$root/a folder.scr\"|cannot run the script $root/a folder.scr: a folder, not a script file"
  "--desktop;-scri;$root/a folder.scr|cannot run the script $root/a folder.scr: a folder, not a script file"
  "--desktop;-Scri;=;\"$root/an  odd	name\"|cannot run the script $root/an  odd	name: a folder, not a script file"
  "--desktop;-SCRI= $root/a folder.scr |cannot run the script $root/a folder.scr: a folder, not a script file"
  "--desktop;$root/a folder.scr|cannot run the script $root/a folder.scr: a folder, not a script file"
  "--desktop;-LOAD=\"$root/a folder.scr\"|cannot load the program $root/a folder.scr: a folder, not a program file"
  "--desktop;-EDIT=$root/an  odd	name+3|cannot open the source $root/an  odd	name: a folder, not a source file"
  "--script;$root/a folder.scr|cannot run the script $root/a folder.scr: a folder, not a script file"
)
check_unreadable() {
  local row=$1
  shift
  run run "$@"
  [[ $status == 1 ]] || fail "scripts/run $*: status $status, not 1"
  [[ $err == "scripts/run: ${row#*|}"* ]] || fail "scripts/run $*: the reason is not \"${row#*|}\": $err"
  check_no_work "scripts/run $*"
}
for case in "${unreadable[@]}"; do
  read -r -a words <<<"${case%%|*}"
  check_unreadable "$case" "${words[@]}"
done
for case in "${unreadable_with_blanks[@]}"; do
  IFS=';' read -r -a words <<<"${case%%|*}"
  check_unreadable "$case" "${words[@]}"
done

# The desktop asked for where its window system is not there: status 1,
# before the build. (The last runs: the display is not given back.)
unset DISPLAY WAYLAND_DISPLAY
for platform in "" xcb "wayland;xcb"; do
  export QT_QPA_PLATFORM=$platform
  run run --desktop
  [[ $status == 1 ]] || fail "scripts/run --desktop on the platform '$platform' without a display: status $status, not 1"
  [[ $err == *"scripts/run --desktop needs a display"* ]] ||
    fail "scripts/run --desktop on the platform '$platform' without a display: no reason: $err"
  check_no_work "scripts/run --desktop on the platform '$platform' without a display"
done
# The variable that is missing is the one named, not one that is set.
for case in "wayland|:5||WAYLAND_DISPLAY is not set" "xcb||wayland-0|DISPLAY is not set" \
            "wayland;xcb|||WAYLAND_DISPLAY or DISPLAY is not set"; do
  IFS='|' read -r platform display wayland missing <<<"$case"
  export QT_QPA_PLATFORM=$platform DISPLAY=$display WAYLAND_DISPLAY=$wayland
  [[ -n $display ]] || unset DISPLAY
  [[ -n $wayland ]] || unset WAYLAND_DISPLAY
  run run --desktop
  [[ $status == 1 && $err == *"the platform \"$platform\" needs one, and $missing);"* ]] ||
    fail "scripts/run --desktop on the platform '$platform' (DISPLAY '$display', WAYLAND_DISPLAY '$wayland'):" \
         "status $status, not 1 naming $missing: $err"
  check_no_work "scripts/run --desktop on the platform '$platform' without its display"
done
unset DISPLAY WAYLAND_DISPLAY

# The example's build script, which docs/desktop.md names: its usage for
# --help (status 0), a usage error for anything but one output name
# (status 2, the reason and the usage on standard error), and neither
# starts the compiler nor writes a file where it was started. A name is
# compiled into.
cp -R "$source_dir/examples" "$root/examples"
mkdir "$root/here"
# Words are separated by ";" (";" alone: one empty word).
example_usage=(
  "--help|0"
  "-h|0"
  "|2"
  ";|2"
  "--bogus|2"
  "-o|2"
  "first.elf;second.elf|2"
)
for case in "${example_usage[@]}"; do
  IFS=';' read -r -a words <<<"${case%%|*}"
  : >"$root/calls"
  (cd "$root/here" && timeout 30 "$root/examples/build_first_program.sh" "${words[@]}") </dev/null >"$root/out" 2>"$root/err"
  status=$?
  what="examples/build_first_program.sh ${words[*]@Q}"
  [[ $status == "${case#*|}" ]] || fail "$what: status $status, not ${case#*|} (stderr: $(head -c 300 "$root/err"))"
  if [[ $status == 0 ]]; then
    grep -q '^Usage: examples/build_first_program.sh OUTPUT$' "$root/out" || fail "$what: no usage on standard output"
  else
    grep -q 'usage: examples/build_first_program.sh OUTPUT' "$root/err" || fail "$what: no usage on standard error: $(cat "$root/err")"
  fi
  [[ ! -s $root/calls ]] || fail "$what started work: $(tr '\n' ';' <"$root/calls")"
  [[ -z $(ls -A "$root/here") ]] || fail "$what wrote in the folder it was started in: $(ls -A "$root/here" | tr '\n' ' ')"
done
(cd "$root/here" && timeout 30 "$root/examples/build_first_program.sh" first.elf) </dev/null >"$root/out" 2>"$root/err"
status=$?
[[ $status == 0 && $(cat "$root/calls") == "gcc "*" -o first.elf" ]] ||
  fail "examples/build_first_program.sh first.elf: status $status, compiler calls: $(cat "$root/calls")"

# The folder's scripts were found: a test that checked none would pass.
for needed in test fuzz run build; do
  [[ " ${checked[*]} " == *" $needed "* ]] || fail "scripts/$needed was not checked"
done
((failures == 0)) || exit 1
echo "checked ${#checked[@]} scripts: ${checked[*]}"
