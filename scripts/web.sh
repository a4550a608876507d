#!/usr/bin/env bash
# Builds the page (VORN compiled to WebAssembly, Graphviz for the drawings)
# into build/web/ and serves it on 127.0.0.1 with a plain static server. The
# page needs no network once built.
#
#   scripts/web.sh [PORT]     build, then serve on PORT (default 8080)
#   scripts/web.sh --build    build only
#
# Needs emscripten, nodejs with npm, and python3 (the server).
# Environment: JOBS (parallel build jobs, default the number of processors).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${JOBS:-$(nproc)}

build_page() {
  # Debian's emscripten loads its JavaScript helpers (acorn) from
  # /usr/share/nodejs, which a node from outside Debian does not search.
  export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
  emcmake cmake -S . -B build/web-wasm -DCMAKE_BUILD_TYPE=Release \
    -DVORN_TESTS=OFF >/dev/null
  cmake --build build/web-wasm -j "$jobs" --target vorn_wasm
  # npm ci again only when the lock file changed since the last install.
  if [ ! web/node_modules/.package-lock.json -nt web/package-lock.json ]; then
    (cd web && npm ci --no-audit --no-fund)
  fi
  mkdir -p build/web
  cp web/index.html web/style.css web/app.js web/decision_worker.js \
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
