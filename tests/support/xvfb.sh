#!/usr/bin/env bash
# Starts or stops the one Xvfb that the `gl` tests share. The display number goes to DIR/display.
set -eu
cmd=$1 dir=$2
case "$cmd" in
start)
  mkdir -p "$dir"
  if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
  fi
  rm -f "$dir/display" "$dir/pid"
  exec 3>"$dir/display.raw"
  setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 3840x2160x24 \
    </dev/null >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/pid"
  exec 3>&-
  for _ in $(seq 1 100); do
    if [ -s "$dir/display.raw" ]; then
      echo ":$(tr -d '\n' <"$dir/display.raw")" >"$dir/display"
      echo "Xvfb on $(cat "$dir/display")"
      exit 0
    fi
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid" "$dir/display" "$dir/display.raw"
  fi
  ;;
esac
