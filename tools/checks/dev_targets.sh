#!/usr/bin/env bash
# Checks what dev.sh builds: "run" only the client and the local service (no test), "test"
# everything; and that "bench" runs the benchmarks. dev.sh runs from a scratch copy whose
# cmake, ctest and package query stand in for the real ones; each build it asks for is
# turned into the list of commands that ninja would run for it in an existing build folder.
#   tools/checks/dev_targets.sh <source folder> <ninja build folder> <ninja>
set -euo pipefail
root=$1 built=$2 ninja=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/dev.sh" "$scratch/"
mkdir -p "$scratch/bin" "$scratch/build/src" "$scratch/build/tools/localservice"

cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
printf 'install ok installed'
EOF
# "cmake --build build … [--target a b …]": the commands of those targets (all without).
cat >"$scratch/bin/cmake" <<EOF
#!/usr/bin/env bash
[ "\$1" = --build ] || exit 0
targets=() taking=
for a in "\$@"; do
  case \$a in
    --target) taking=1 ;;
    -*) taking= ;;
    *) [ -n "\$taking" ] && targets+=("\$a") ;;
  esac
done
"$ninja" -C "$built" -t commands "\${targets[@]}" >>"$scratch/planned"
EOF
cat >"$scratch/bin/ctest" <<EOF
#!/usr/bin/env bash
echo ctest >>"$scratch/ran"
EOF
cat >"$scratch/build/src/korvane" <<EOF
#!/usr/bin/env bash
echo client >>"$scratch/ran"
EOF
cat >"$scratch/build/tools/localservice/korvane-localservice" <<EOF
#!/usr/bin/env bash
echo service >>"$scratch/ran"
EOF
# A benchmark, and the folder of generated sources the build leaves beside it.
mkdir -p "$scratch/build/bench/bench_a_autogen"
cat >"$scratch/build/bench/bench_a" <<EOF
#!/usr/bin/env bash
echo bench >>"$scratch/ran"
EOF
chmod +x "$scratch"/bin/* "$scratch/build/src/korvane" "$scratch/build/tools/localservice/korvane-localservice" \
  "$scratch/build/bench/bench_a"

failures=0
fail() {
  echo "dev_targets: $*"
  failures=$((failures + 1))
}

# Runs one dev.sh command; leaves what it planned to build and what it started.
dev() {
  rm -f "$scratch/planned" "$scratch/ran"
  touch "$scratch/planned" "$scratch/ran"
  PATH="$scratch/bin:$PATH" DISPLAY=:0 bash "$scratch/dev.sh" "$1" >/dev/null
}

dev run
grep -q -- '-o src/korvane ' "$scratch/planned" || fail "run does not build the client"
grep -q -- '-o tools/localservice/korvane-localservice ' "$scratch/planned" || fail "run does not build the local service"
if grep -q 'tests/' "$scratch/planned"; then fail "run builds tests"; fi
grep -qx client "$scratch/ran" || fail "run does not start the client"

dev test
grep -q -- '-o src/korvane ' "$scratch/planned" || fail "test does not build the client"
grep -q -- '-o tests/test_util ' "$scratch/planned" || fail "test does not build the tests"
grep -qx ctest "$scratch/ran" || fail "test does not run the tests"

dev bench || fail "bench stops before running its benchmarks"
grep -qx bench "$scratch/ran" || fail "bench does not run the benchmarks"

if ((failures)); then
  echo "0 passed, $failures failed"
  exit 1
fi
echo "dev_targets: run builds the client and the local service only; test builds everything; bench runs the benchmarks"
