# Sourced by the tests that start scripts/run for real, with the source and
# build folders as $1 and $2: the folders as their real paths in source_dir
# and build_dir, a skip (status 77) where the build is not the one
# scripts/run uses, and user folders of the test's own under $root, which
# goes when the test ends (after `before_leaving`, when the test defines it).
source_dir=$(cd "${1:?usage: $0 SOURCE_DIR BUILD_DIR ...}" && pwd -P)
build_dir=$(cd "${2:?usage: $0 SOURCE_DIR BUILD_DIR ...}" && pwd -P)
if [[ $build_dir != "$source_dir/build" ]]; then
  echo "skipped: scripts/run builds into $source_dir/build, not into this build ($build_dir)"
  exit 77
fi
root=$(mktemp -d)
trap 'declare -F before_leaving >/dev/null && before_leaving; rm -rf -- "$root"' EXIT
mkdir -m 700 "$root/config" "$root/runtime" "$root/data"
export XDG_CONFIG_HOME=$root/config XDG_RUNTIME_DIR=$root/runtime XDG_DATA_HOME=$root/data
# The desktop's single-instance lock and the links, apart from other tests'.
export QELVAR_IPC_SCOPE=scripts-run-$$

# ended_within PID SECONDS: waits that long at the most for the child to
# end; false while it still runs, else its status in $ended.
ended_within() {
  local t
  for ((t = 0; t < $2 * 10; t++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1"
  ended=$?
}
