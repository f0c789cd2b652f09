#!/usr/bin/env bash
# Builds examples/first_program.c into OUTPUT (an ELF file) as a program of
# the simulated target: every loaded section inside its 16 MB address space
# (hence the addresses given to the linker and no build-id note), the
# globals at 000400h, the functions from 010000h, the start-up code at
# 018000h and the reset vector at FFFFFCh. gcc writes no x86 code that the
# target runs: the functions hold Dulo code only. The file's own headers
# are kept out of the loaded segments (-n): otherwise the linker puts them
# in the first one, at 000000h, and a download writes them over the
# special function registers.
#
# Usage: examples/build_first_program.sh OUTPUT
#        examples/build_first_program.sh -h | --help   this text
# Name an OUTPUT that begins with "-" as ./-NAME.
set -euo pipefail
usage="usage: examples/build_first_program.sh OUTPUT (see --help)"
case $# in
    0) echo "examples/build_first_program.sh: no OUTPUT named; $usage" >&2; exit 2 ;;
    1) ;;
    *) echo "examples/build_first_program.sh: one OUTPUT only, not '$*'; $usage" >&2; exit 2 ;;
esac
case $1 in
    "") echo "examples/build_first_program.sh: the OUTPUT named is empty; $usage" >&2; exit 2 ;;
    -h|--help) sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    -*) echo "examples/build_first_program.sh: unknown argument '$1'; $usage" >&2; exit 2 ;;
esac
here="$(cd "$(dirname "$0")" && pwd)"
output="$1"
gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -fno-pie -no-pie -fno-asynchronous-unwind-tables -ffreestanding \
    -nostdlib -static -Wl,-e,main -Wl,-Ttext=0x10000 -Wl,-Tbss=0x400 \
    -Wl,--section-start=.startup=0x18000 -Wl,--section-start=.vector=0xFFFFFC \
    -Wl,--build-id=none -Wl,-n "$here/first_program.c" -o "$output"
