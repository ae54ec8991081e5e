#!/usr/bin/env bash
# Sets everything up, builds Tolvex and starts it, together with a local account service
# when none listens on the default address yet.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tolvex tolvex-accounts

service_pid=
if ! (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  echo "run: starting the local account service on 127.0.0.1:8787"
  ./build/account-service/tolvex-accounts --listen 127.0.0.1:8787 &
  service_pid=$!
  trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null' EXIT
fi

./build/host/tolvex
