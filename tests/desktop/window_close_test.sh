#!/bin/sh
# Starts the host, closes its window like a window manager would, and expects status 0.
host=$1
close_window=$2
[ -n "$DISPLAY" ] || { echo "no X display: skipped"; exit 77; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache "$host" 2>"$home/stderr" &
pid=$!

tries=0
until "$close_window" Tolvex; do
  tries=$((tries + 1))
  if [ $tries -ge 100 ] || ! kill -0 $pid 2>/dev/null; then
    echo "the window never appeared"; cat "$home/stderr"; kill $pid 2>/dev/null; exit 1
  fi
  sleep 0.1
done

wait $pid
status=$?
echo "host exited with status $status"
[ $status -eq 0 ]
