#!/usr/bin/env bash
# Builds the page (VORN compiled to WebAssembly, Graphviz for the drawings)
# into build/web/ and serves it on 127.0.0.1 with a plain static server. The
# page needs no network once built.
#
#   scripts/web.sh [PORT]     build, then serve on PORT (default 8080)
#   scripts/web.sh --build    build only
#
# Needs emscripten, nodejs with npm, and python3 (the server). The fast
# engine's SAT solver, CaDiCaL, is compiled to WebAssembly from the sources of
# Debian's cadical package, the version of libcadical-dev in Debian 12: its
# original tarball is fetched from the Debian archive once, checked against
# the SHA-256 sum of the package's signed description, and kept under build/.
#
# Environment: JOBS (parallel build jobs, default the number of processors);
# CADICAL_TARBALL (a copy of the tarball to use instead of fetching it, for a
# machine without network; it is checked all the same); DEBIAN_MIRROR (the
# archive, default https://deb.debian.org/debian).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${JOBS:-$(nproc)}

cadical_tarball_name=cadical_1.5.3.orig.tar.gz
cadical_sha256=0ff521ed36d57478a8dbc610e0d27536c9d3a2154d859152f33f8733a6dca31e
cadical_source=build/cadical-src/cadical-rel-1.5.3

# Fetches, checks and unpacks CaDiCaL's sources into $cadical_source.
fetch_cadical() {
  [ -f "$cadical_source/src/cadical.hpp" ] && return
  mkdir -p build/cadical-src
  local tarball=build/cadical-src/$cadical_tarball_name
  if [ -n "${CADICAL_TARBALL:-}" ]; then
    cp "$CADICAL_TARBALL" "$tarball.part"
  else
    local url=${DEBIAN_MIRROR:-https://deb.debian.org/debian}/pool/main/c/cadical/$cadical_tarball_name
    echo "fetching $url"
    if ! python3 -c 'import shutil, sys, urllib.request as u
try:
    with u.urlopen(sys.argv[1], timeout=60) as r, open(sys.argv[2], "wb") as f:
        shutil.copyfileobj(r, f)
except OSError as e:
    sys.exit(str(e))' "$url" "$tarball.part"; then
      rm -f "$tarball.part"
      echo "could not fetch $url (set CADICAL_TARBALL to a copy)" >&2
      exit 1
    fi
  fi
  if ! echo "$cadical_sha256  $tarball.part" | sha256sum --check --status; then
    rm -f "$tarball.part"
    echo "$cadical_tarball_name does not have the SHA-256 sum of Debian's package" >&2
    exit 1
  fi
  mv "$tarball.part" "$tarball"
  tar -xzf "$tarball" -C build/cadical-src
}

build_page() {
  # Debian's emscripten loads its JavaScript helpers (acorn) from
  # /usr/share/nodejs, which a node from outside Debian does not search.
  export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
  fetch_cadical
  emcmake cmake -S web/cadical -B build/cadical-wasm -DCMAKE_BUILD_TYPE=Release \
    -DCADICAL_SOURCE="$repo/$cadical_source" >/dev/null
  cmake --build build/cadical-wasm -j "$jobs"
  emcmake cmake -S . -B build/web-wasm -DCMAKE_BUILD_TYPE=Release \
    -DVORN_TESTS=OFF -DCADICAL_INCLUDE_DIR="$repo/$cadical_source/src" \
    -DCADICAL_LIBRARY="$repo/build/cadical-wasm/libcadical.a" >/dev/null
  cmake --build build/web-wasm -j "$jobs" --target vorn_wasm
  # npm ci again only when the lock file changed since the last install.
  if [ ! web/node_modules/.package-lock.json -nt web/package-lock.json ]; then
    (cd web && npm ci --no-audit --no-fund)
  fi
  mkdir -p build/web
  cp web/index.html web/style.css web/app.js web/graph_view.js web/steps.js \
    web/explain_view.js web/reading_hints.js web/exports.js web/examples.js \
    web/spec_view.js \
    web/decision_worker.js \
    web/drawing_worker.js build/web-wasm/web/vorn.js \
    build/web-wasm/web/vorn.wasm web/node_modules/@viz-js/viz/dist/viz-global.js \
    build/web/
}

if [ "${1:-}" = "--build" ]; then
  build_page
  exit 0
fi
port=${1:-8080}
case "$port" in
  '' | *[!0-9]*) echo "usage: scripts/web.sh [PORT] | --build" >&2; exit 2 ;;
esac

build_page
cd build/web
python3 -m http.server --bind 127.0.0.1 "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT INT TERM
# The address is printed once the server answers.
for _ in $(seq 100); do
  if python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$port/index.html', timeout=1)" 2>/dev/null; then
    echo "VORN is served at http://127.0.0.1:$port/ (Ctrl+C stops it)"
    wait "$server"
    exit $?
  fi
  kill -0 "$server" 2>/dev/null || { echo "the server could not start on port $port" >&2; exit 1; }
  sleep 0.1
done
echo "the server did not answer on port $port" >&2
exit 1
