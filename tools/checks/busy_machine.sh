#!/usr/bin/env bash
# Runs the whole suite on two cores while the other cores are kept busy, as on a loaded CI
# machine: the tests that time work must hold there. Run by hand after changing such a test.
#   tools/checks/busy_machine.sh compilers|memory [runs] [build folder]
# compilers: six endless compiler runs of one of the project's test sources;
# memory: three processes copying 150 MB buffers and three spinning.
# The load runs on cores 2 and up, the suite (ctest -j2) on cores 0 and 1; each run prints
# ctest's closing line, its wall time and the load average.
set -euo pipefail
load=${1:?compilers or memory}
runs=${2:-3}
build=$(cd "${3:-build}" && pwd)
others=2-$(($(nproc) - 1))

pids=()
stop() { for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || true; done; }
trap stop EXIT

case $load in
  compilers)
    # The compiler command of the first unity batch of the widget tests, without ccache.
    cmd=$(ninja -C "$build" -t commands tests/test_ui | grep -m1 'test_ui.dir/Unity/unity_0_cxx.cxx.o' |
      sed 's|.*ccache ||; s| -o [^ ]*| -o /dev/null|; s| -MD -MT [^ ]* -MF [^ ]*||')
    for _ in 1 2 3 4 5 6; do
      setsid bash -c "cd '$build' && while true; do taskset -c $others $cmd >/dev/null 2>&1; done" &
      pids+=($!)
    done
    ;;
  memory)
    for _ in 1 2 3; do
      setsid taskset -c "$others" python3 -c '
a = bytearray(150 << 20); b = bytearray(150 << 20)
while True: b[:] = a; a[:] = b' &
      pids+=($!)
    done
    for _ in 1 2 3; do
      setsid taskset -c "$others" python3 -c 'while True: pass' &
      pids+=($!)
    done
    ;;
  *) echo "compilers or memory" >&2; exit 2 ;;
esac

cd "$build"
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:
status=0
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  log=$(mktemp)
  taskset -c 0,1 ctest -j2 --output-on-failure --no-tests=error >"$log" 2>&1 || status=1
  echo "$load run $run: $(grep -E 'tests passed' "$log"), $(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
  grep -E '^[[:space:]]+[0-9]+ - |FAIL!|Loc:' "$log" || true
  rm -f "$log"
done
exit $status
