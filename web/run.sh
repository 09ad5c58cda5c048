#!/usr/bin/env bash
# The browser build: web/run.sh build | serve [--public] [--port N] | test. Expects the desktop build in
# build/ (its generated content is packed into the page) and the packages ./run installs for the web.
set -euo pipefail
cd "$(dirname "$0")/.."

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs} # Debian's emcc needs Debian's acorn module
export HP_WEB_CACHE=${HP_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/halfpipe-web}
JOBS=${JOBS:-$(nproc)}

# apt-get source needs a deb-src entry for this release; add one once.
ensure_sources() {
  if [ -n "$(apt-cache showsrc bullet 2>/dev/null | head -1)" ]; then return; fi
  local codename sudo=""
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "web: adding the Debian source index for $codename"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | $sudo tee /etc/apt/sources.list.d/halfpipe-web-src.sources >/dev/null
  $sudo apt-get update -qq
}

build() {
  ensure_sources
  local libs
  libs=$(web/build-libs.sh)
  cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake -DCMAKE_BUILD_TYPE=Release \
    -DHP_TESTS=OFF -DHP_WEB_LIBS="$libs" -DHP_WEB_GENERATED_CONTENT="$PWD/build/content" >/dev/null
  cmake --build build-web -j"$JOBS"
}

# puppeteer-core at the version web/package-lock.json pins, installed once per machine beside the libraries.
node_modules_dir() {
  local key dir
  key=$(cat web/package.json web/package-lock.json | sha256sum | cut -c1-10)
  dir="$HP_WEB_CACHE/node-$key"
  if [ ! -f "$dir/.done" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    cp web/package.json web/package-lock.json "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >&2)
    touch "$dir/.done"
  fi
  echo "$dir/node_modules"
}

serve() {
  local bind=127.0.0.1 port=8080
  while [ $# -gt 0 ]; do
    case "$1" in
      --public) bind=0.0.0.0 ;;
      --port) port=$2; shift ;;
      *) echo "usage: ./run web [--public] [--port N]" >&2; exit 2 ;;
    esac
    shift
  done
  echo "web: serving build-web/ (static files; any web server can serve them as they are)"
  if [ "$bind" = 0.0.0.0 ]; then
    for ip in $(hostname -I 2>/dev/null); do echo "web: open http://$ip:$port/ on a phone on this network"; done
  fi
  echo "web: open http://127.0.0.1:$port/  (add ?bot to let the autopilot play, &seed=N for a fixed course)"
  exec python3 -m http.server --bind "$bind" --directory build-web "$port"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  build) build ;;
  serve) build; serve "$@" ;;
  test)
    t0=$SECONDS
    build
    echo "web: built in $((SECONDS - t0)) s"
    NODE_PATH=$(node_modules_dir) node web/browser-test.cjs build-web build-web/test
    echo "web: browser test done, $((SECONDS - t0)) s in all"
    ;;
  *) echo "usage: web/run.sh build | serve [--public] [--port N] | test" >&2; exit 2 ;;
esac
