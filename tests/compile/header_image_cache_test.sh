#!/usr/bin/env bash
# The test code's compiler launcher and the compiler cache, as a build of a
# clone uses them (scripts/build: one cache for every clone, paths relative
# to the clone): a precompiled headers' image made in one clone is not given
# back to another, where clang refuses it once the first clone is gone; in
# the same folder it comes from the cache.
# Usage: header_image_cache_test.sh LAUNCHER CCACHE
set -uo pipefail
launcher=$1
ccache=$2
root=$(mktemp -d)
trap 'rm -rf -- "$root"' EXIT
: >"$root/ccache.conf"
export CCACHE_DIR=$root/cache CCACHE_CONFIGPATH=$root/ccache.conf CCACHE_NOHASHDIR=true
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_READONLY

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A build folder as the build lays one out: the header that names the
# headers, its image, and a file compiled with it.
make_clone() {
  local clone=$1
  mkdir -p "$clone/build"
  printf '#include <vector>\n' >"$clone/build/pch.hxx"
  printf '/* image */\n' >"$clone/build/pch.hxx.cxx"
  printf 'int size() { return static_cast<int>(std::vector<int>(3).size()); }\n' >"$clone/build/user.cpp"
}

make_image() {
  local clone=$1
  (cd "$clone/build" && CCACHE_BASEDIR=$clone "$launcher" /usr/bin/c++ -std=c++20 -g1 -Xclang \
     -fno-pch-timestamp -Winvalid-pch -x c++-header -include "$clone/build/pch.hxx" -o pch.hxx.gch \
     -c "$clone/build/pch.hxx.cxx")
}

compile_user() {
  local clone=$1
  (cd "$clone/build" && CCACHE_BASEDIR=$clone "$launcher" /usr/bin/c++ -std=c++20 -g1 -Winvalid-pch \
     -include "$clone/build/pch.hxx" -o user.o -c "$clone/build/user.cpp")
}

image_hits() {
  "$ccache" --print-stats | awk '$1 ~ /^(direct|preprocessed)_cache_hit$/ { n += $2 } END { print n + 0 }'
}

first=$root/first
second=$root/second
make_clone "$first"
make_image "$first" || fail "the image in the first clone"
rm -rf -- "$first"

make_clone "$second"
make_image "$second" || fail "the image in the second clone"
compile_user "$second" || fail "a file compiled with the second clone's image, the first clone gone"

# The same folder again, fresh: its image and its user come from the cache.
rm -rf -- "$second"
make_clone "$second"
"$ccache" --zero-stats >/dev/null
make_image "$second" || fail "the image made again in the second clone"
compile_user "$second" || fail "the user compiled again in the second clone"
hits=$(image_hits)
[[ $hits == 2 ]] || fail "the second clone built again had $hits of 2 compiles from the cache"
echo "passed"
