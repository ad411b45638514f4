#!/usr/bin/env bash
# Builds the Debian package (Release, with Debian's hardening flags, into build-deb/) and checks
# it with lintian; the package is build-deb/tintpost_<version>_<arch>.deb.
#   tools/deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh build package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTPOST_TESTS=OFF \
    -DTINTPOST_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-deb -j "$(nproc)"
rm -f build-deb/tintpost_*.deb
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/tintpost_*.deb)
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --display-level ">=info" "$deb"
echo "deb.sh: $deb"
