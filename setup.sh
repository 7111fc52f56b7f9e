#!/usr/bin/env bash
# Installs what the build needs (Debian), configures and builds.
#
#   ./setup.sh deps       install the Debian packages only
#   ./setup.sh            install, configure, build
#   ./setup.sh demo       ... then run the demo on the bundled sample
#   ./setup.sh test       ... then run all tests, and name the skipped ones
#                           with their reasons (tools/test_summary.sh)
#
# BUILD_DIR (default build) names the build tree; SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer. Under CI=true the test
# build treats compiler warnings as errors (VOK_WERROR); the sanitizer build
# does not, since g++ then warns inside the standard library's <regex>
# (-Wmaybe-uninitialized).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev ccache
          libjpeg-dev libjpeg-turbo-progs libtirpc-dev rpcsvc-proto libshp-dev shapelib libsqlite3-dev
          libpng-dev libfreetype-dev fonts-dejavu-core fonts-liberation2 libpq-dev postgresql
          libspatialite-dev libsqlite3-mod-spatialite postgresql-15-postgis-3
          # outside oracles the tests compare against
          gdal-bin proj-bin libproj-dev libcgal-dev libgmp-dev python3-numpy sqlite3 strace tcl8.6
          libtiff-tools netpbm rpcbind libgeos-dev python3-shapely plotutils python3-pil hershey-fonts-data
          xvfb libx11-dev libxext-dev libxtst-dev xdotool ghostscript fonts-urw-base35 imagemagick
          t1utils dpkg-dev
          libwmf-bin emf2svg
          # tools/format.sh
          clang-format
          # tools/fuzz.sh: clang, its linker, libFuzzer and the sanitizers'
          # runtimes (only recommended by clang, so named), llvm-symbolizer
          clang lld libclang-rt-14-dev llvm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq || true
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup.sh: install them as root (apt-get install ${missing[*]}) and run again." >&2
    exit 1
  fi
fi

[ "${1:-}" = deps ] && exit 0

BUILD_DIR=${BUILD_DIR:-build}
sanitize=OFF
[ "${SANITIZE:-0}" = 1 ] && sanitize=ON
werror=OFF
[ "${CI:-}" = true ] && [ "${1:-}" = test ] && [ "$sanitize" = OFF ] && werror=ON
jobs=$(nproc 2>/dev/null || echo 4)

cmake -S . -B "$BUILD_DIR" -G Ninja -DVOK_SANITIZE=$sanitize -DVOK_WERROR=$werror >/dev/null
cmake --build "$BUILD_DIR" -j "$jobs"

case "${1:-}" in
  demo)
    exec tools/demo.sh "$BUILD_DIR"
    ;;
  test)
    # ctest says only "Skipped"; the summary after it names each skipped
    # test with its reason (the shared data folder ../shared or an outside
    # tool that is absent).
    rc=0
    costs="$BUILD_DIR/Testing/Temporary/CTestCostData.txt"
    if [ ! -e "$costs" ]; then
      mkdir -p "$(dirname "$costs")"
      grep -v '^#' tools/test_costs.txt >"$costs"
    fi
    (cd "$BUILD_DIR" && ctest --output-on-failure -j "$jobs" --timeout 600) || rc=$?
    echo
    tools/test_summary.sh "$BUILD_DIR" || true
    exit $rc
    ;;
  "") ;;
  *) echo "usage: $0 [deps|demo|test]" >&2; exit 2 ;;
esac
