#!/usr/bin/env bash
# Requests per second that tolvex-accounts holds for GET users.php with 1,000 accounts.
#
#   bench/users_get.sh [PATH/TO/tolvex-accounts] [DURATION] [CONNECTIONS]
#
# Starts its own service on a free loopback port with a throwaway database, seeds 999
# accounts, registers and signs in one more for the token, then runs wrk against it.
# Needs wrk and curl.
set -euo pipefail

binary=${1:-"$(dirname "$0")/../../build/account-service/tolvex-accounts"}
duration=${2:-10s}
connections=${3:-8}
users=1000

for tool in wrk curl; do
  command -v "$tool" >/dev/null || { echo "users_get.sh: $tool is not installed" >&2; exit 2; }
done
[[ -x $binary ]] || { echo "users_get.sh: no service binary at $binary" >&2; exit 2; }

work=$(mktemp -d)
service_pid=
cleanup() {
  if [[ -n $service_pid ]]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Fast hashing keeps the seeding and the sign-in quick; it plays no part in listing.
"$binary" --listen 127.0.0.1:0 --database "$work/accounts.db" --insecure-fast-hashing \
  --seed-users $((users - 1)) >"$work/out" 2>"$work/service.log" &
service_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/out" 2>/dev/null && break
  sleep 0.1
done
base=$(sed -n 's/^tolvex-accounts listening on //p' "$work/out")
[[ -n $base ]] || { echo "users_get.sh: service did not start" >&2; cat "$work/service.log" >&2; exit 1; }

curl -sf -X POST "$base/register.php" -H 'Content-Type: application/json' \
  -d '{"name":"Bench","email":"bench@example.test","password":"bench-password"}' >/dev/null
token=$(curl -sf -X POST "$base/login.php" -H 'Content-Type: application/json' \
  -d '{"email":"bench@example.test","password":"bench-password"}' | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
listed=$(curl -sf "$base/users.php" -H "Authorization: Bearer $token" | grep -o '"id":' | wc -l)
[[ $listed -eq $users ]] || { echo "users_get.sh: expected $users users, the list has $listed" >&2; exit 1; }
bytes=$(curl -sf "$base/users.php" -H "Authorization: Bearer $token" | wc -c)

# CPU time the service spent, in clock ticks: on a shared machine the requests per second
# move with everything else running, while CPU per request does not.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$service_pid/stat"; }

echo "GET $base/users.php: $users users, $bytes bytes per answer, $connections connections, $duration, $(nproc) cores"
before=$(cpu_ticks)
wrk -t2 -c"$connections" -d"$duration" --latency -H "Authorization: Bearer $token" -H 'Origin: tolvex://localhost' \
  "$base/users.php" | tee "$work/wrk.txt"
after=$(cpu_ticks)
requests=$(awk '/requests in/ {print $1}' "$work/wrk.txt")
echo "requests/s: $(awk '/^Requests\/sec/ {print $2}' "$work/wrk.txt")"
awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$requests" \
  'BEGIN { printf "service CPU per request: %.3f ms\n", ticks * 1000 / hz / n }'
echo "load average during the run: $(cut -d' ' -f1-3 /proc/loadavg)"
