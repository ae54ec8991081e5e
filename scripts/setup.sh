#!/usr/bin/env bash
# Installs what Tolvex needs on Debian 12: system packages (apt) and the pinned npm packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # toolchain
  build-essential cmake pkg-config clang libclang-rt-14-dev
  # host
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev libbrotli-dev libpng-dev libpcre2-dev libcurl4-openssl-dev
  # account service and its checker
  libcpp-httplib-dev libsqlite3-dev libsodium-dev nlohmann-json3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev webkit2gtk-driver xvfb xauth x11-utils xdotool brotli wrk
  # packaging and its test
  dpkg-dev desktop-file-utils appstream imagemagick man-db
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
install_npm_packages() {
  local dir=$1
  local stamp="$dir/node_modules/.tolvex-lock.sha256"
  local wanted
  wanted=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then return; fi
  echo "setup: npm ci in $dir"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$wanted" >"$stamp"
}
install_npm_packages frontend
