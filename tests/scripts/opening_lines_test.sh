#!/usr/bin/env bash
# What `scripts/test`, `scripts/run --desktop` and `scripts/build` say
# first, before any of their work has begun: what they do and how long it
# may take. They run
# from a copy of the tree, beside stand-ins for the tools they would start,
# which note each call that is work (a build, a test run, a compile) on
# standard error, where the scripts speak: the opening line must come
# before the first. The build tool's stand-in
# answers as a build of the desktop after `scripts/run`'s does: 22 steps
# ahead of 76, none of the session's 54; and for the whole tree, 40 steps
# ahead of 420.
# Usage: opening_lines_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: opening_lines_test.sh SOURCE_DIR}
root=$(mktemp -d)
trap 'rm -rf -- "$root"' EXIT
tree=$root/tree
mkdir -p "$tree/build" "$root/bin"
cp -R "$source_dir/scripts" "$source_dir/examples" "$tree/"
: >"$tree/build/build.ninja"
for tool in cmake ctest apt-get gcc renice; do
  printf '#!/bin/sh\necho "stand-in: %s $*" >&2\n' "$tool" >"$root/bin/$tool"
done
printf '#!/bin/sh\necho "install ok installed"\n' >"$root/bin/dpkg-query"
cat >"$root/bin/ninja" <<'END'
#!/bin/bash
# Only a build is work: the queries that count the steps are not.
case "$*" in
  -n*|-t*|build.ninja) ;;
  *) echo "stand-in: ninja $*" >&2 ;;
esac
case "$*" in
  "-n -f /dev/stdin run_programs") for i in $(seq 22); do echo "[$i/22] Building CXX object d$i.o"; done ;;
  "-n -f /dev/stdin session_programs") echo "ninja: no work to do." ;;
  "-t commands run_programs") seq 76 ;;
  "-t commands session_programs") seq 54 ;;
  "-n -f /dev/stdin all") for i in $(seq 40); do echo "[$i/40] Building CXX object b$i.o"; done ;;
  "-t commands all") seq 420 ;;
  "-j "*) echo "[1/22] Building CXX object d1.o" ;;
esac
exit 0
END
chmod +x "$root"/bin/*
export PATH=$root/bin:$PATH
# The runs keep their settings in a folder of their own: a desktop the user
# runs meanwhile holds the user's.
export XDG_CONFIG_HOME=$root/config

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# opening LINE-PATTERN WORD...: the script's first line on standard error
# matches the pattern (a glob), and says it before any tool was started.
opening() {
  local pattern=$1
  shift
  (cd "$tree" && timeout 60 "$@") </dev/null >"$root/out" 2>"$root/err"
  local first
  first=$(head -n 1 "$root/err")
  [[ $first == $pattern ]] || fail "$*: the first line is not /$pattern/: $(head -c 600 "$root/err")"
  grep -q '^stand-in: ' "$root/err" || fail "$*: no tool was started: $(head -c 600 "$root/err")"
  echo "$*: $first"
}

opening "scripts/test: building the tests into build/ and running them: from a fresh clone with an empty compiler cache 14 to 17 minutes on 2 cores, up to half an hour on a busy machine; the tests themselves 8 to 10 minutes of that" \
  scripts/test
grep -q '^scripts/test: the build is done; running the tests, [0-9]* at a time (8 to 10 minutes on 2 cores;' "$root/err" ||
  fail "scripts/test: no line says that the tests begin, and how long they take: $(cat "$root/err")"
DISPLAY=:0 WAYLAND_DISPLAY="" QT_QPA_PLATFORM="" opening \
  "scripts/run: building what the run needs into build/ (22 steps: 1 to 2 minutes on 2 idle cores without the compiler cache, up to six times that on a busy machine)" \
  scripts/run --desktop
opening "scripts/build: building the whole tree (the programs, the tests and the benchmarks) into build/ (40 steps)" \
  scripts/build
((failures == 0)) || exit 1
