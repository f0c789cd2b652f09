#!/usr/bin/env bash
# The steps docs/build-time.md counts for `scripts/run` and
# `scripts/run --desktop` are those the build prints for a build from
# nothing: the commands of the targets session_programs and run_programs
# in the build's own files, and the desktop's steps after `scripts/run`
# their difference.
# Usage: doc_build_steps_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=${1:?usage: doc_build_steps_test.sh SOURCE_DIR BUILD_DIR}
build_dir=${2:?usage: doc_build_steps_test.sh SOURCE_DIR BUILD_DIR}
doc=$source_dir/docs/build-time.md
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The steps of a target's whole build, as scripts/build counts them.
whole() { (cd "$build_dir" && ninja -t commands "$1" | wc -l); }
session=$(whole session_programs)
desktop=$(whole run_programs)
((session > 0 && desktop > session)) ||
  { echo "FAILED: the build in $build_dir counts $session steps for the session, $desktop for the desktop" >&2; exit 1; }
# The doc joins its lines at any blank; one line is easier to search.
text=$(tr -s ' \n' '  ' <"$doc")

# expect WHAT COUNT PATTERN: every number the pattern's (N) takes in the doc
# is COUNT, and the doc has at least one.
expect() {
  local what=$1 count=$2 pattern=$3 found
  found=$(grep -oE -- "$pattern" <<<"$text" | sed -E 's/^[^0-9]*([0-9]+).*/\1/' || true)
  [[ -n $found ]] || { fail "docs/build-time.md no longer says $what (/$pattern/)"; return; }
  local n
  for n in $found; do
    ((n == count)) || fail "docs/build-time.md counts $n steps for $what; the build has $count"
  done
}
expect "the steps of scripts/run" "$session" '`session_programs` \([0-9]+ steps\)'
expect "the first line of scripts/run's build" "$session" '"[0-9]+ steps: 3 to 5 minutes'
expect "the steps of scripts/run --desktop" "$desktop" '`run_programs` \([0-9]+ steps\)'
expect "the desktop's steps after scripts/run" $((desktop - session)) '[0-9]+ steps more after `scripts/run`'
expect "the desktop's steps after scripts/run" $((desktop - session)) "desktop's [0-9]+ steps after"
expect "the desktop's steps after scripts/run" $((desktop - session)) 'right after `scripts/run`: its [0-9]+ steps'
((failures == 0)) || exit 1
echo "docs/build-time.md counts $session steps for scripts/run and $desktop for scripts/run --desktop, as the build"
