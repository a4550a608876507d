#!/usr/bin/env bash
# A newcomer's two commands on a Debian machine.
#
#   scripts/setup.sh          installs what vorn needs (a C++20 compiler and
#                             CMake), builds vorn alone and starts it
#   scripts/setup.sh --all    installs everything else, builds everything and
#                             runs every check (scripts/test.sh)
#
# Packages come from apt-get, through sudo when not root; nothing is
# installed where apt-get is missing. Environment: JOBS (parallel build jobs,
# default the number of processors).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${JOBS:-$(nproc)}

vorn_packages=(cmake g++ make)
# Everything the checks need: the libraries of the other parts, the Python
# module's packages, the tools of the robustness, memcheck and fuzz runs,
# and the page's compiler, browser and npm; parallel and jq for the
# README's shard recipe, git for the checks that list the checkout's files.
all_packages=(git ca-certificates libgtest-dev libgmock-dev libbenchmark-dev
  libcadical-dev nlohmann-json3-dev clang libclang-rt-14-dev valgrind time
  graphviz parallel jq python3 pybind11-dev python3-dev python3-pybind11
  python3-pytest python3-nbclient python3-nbformat python3-ipykernel
  python3-distributed python3-pip python3-venv python3-setuptools
  emscripten chromium)

install_packages() {
  command -v apt-get >/dev/null || return 0
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq "$@" >/dev/null
}

case "${1:-}" in
"")
  install_packages "${vorn_packages[@]}"
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release -j "$jobs" --target vorn
  exec build/release/driver/vorn
  ;;
--all)
  install_packages "${vorn_packages[@]}" "${all_packages[@]}"
  # Debian's npm is a package of its own; other nodejs packages carry it.
  command -v npm >/dev/null || install_packages nodejs npm
  JOBS=$jobs exec scripts/test.sh
  ;;
*)
  echo "usage: scripts/setup.sh [--all]" >&2
  exit 2
  ;;
esac
