#!/usr/bin/env bash
# Makes the ELF note reader's seeds (tests/fuzz/corpus/ElfNote/) from the version carrier of a
# test build: its version note alone, in the program and in the object file that the build
# compiled it into (small, with no program headers), among the other notes of the program, in a
# 32-bit file, and headers cut short at the places where the reader stops.
#   tests/fuzz/make-elf-seeds.sh [BUILD]   default: build-test
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build-test}
carrier=$build/tests/tp_version_carrier
object=$build/tests/CMakeFiles/tp_version_carrier.dir/tp_version_carrier_version_block.cpp.o
out=tests/fuzz/corpus/ElfNote
mkdir -p "$out"
# objcopy warns of the program's loadable segments that lose their sections; they stay behind
# as headers, which the reader passes over.
keep() { objcopy --strip-all "$@" 2>/dev/null; }

keep -j .note.tintpost.version "$carrier" "$out/note64"
keep -j .note.gnu.property -j .note.gnu.build-id -j .note.ABI-tag -j .note.tintpost.version \
    "$carrier" "$out/notes64"
keep -j .note.tintpost.version "$object" "$out/object64"
keep -O elf32-i386 "$out/object64" "$out/object32"
head -c 16 "$out/object64" >"$out/cut-ident"
head -c 40 "$out/object64" >"$out/cut-elf-header"
head -c 64 "$out/object64" >"$out/elf-header-only"
# The note's section comes first after the null section: cut inside its header.
shoff=$(od -An -t u8 -j 40 -N 8 "$out/object64")
head -c $((shoff + 64 + 10)) "$out/object64" >"$out/cut-section-header"
chmod a-x "$out"/*
