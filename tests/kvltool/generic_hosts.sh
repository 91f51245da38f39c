#!/usr/bin/env bash
# Generic 1-Wire hosts against the DS2480B emulator: digitemp lists every ROM of the built-in
# line served by kvm-sim-serial on two runs in a row, and owserver (in the foreground, on a
# loopback port, stopped at the end) shows every one of them to owdir in its family folder.
# The loggers' ROMs are taken from a kvltool read of the same line through the simulated adapter.
# Skipped (exit 77) where the hosts are not installed (scripts/deps-test installs them).
# Usage: generic_hosts.sh BIN_FOLDER
set -euo pipefail
bin="$1"
for tool in digitemp_DS9097U owserver owdir; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (bash scripts/deps-test)"; exit 77; }
done
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
server_pid=""
coproc emulator { exec "$bin/kvm-sim-serial"; }
cleanup() {
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    kill "$emulator_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
read -r -t 10 pts <&"${emulator[0]}"
[[ "$pts" == /dev/pts/* ]] || { echo "no pseudo-terminal path from kvm-sim-serial: '$pts'" >&2; exit 1; }

# The loggers' ROMs, family code first, from the names of the files a read writes (CRC first).
"$bin/kvltool" read --port sim --out "$work/sim" --format kvl > /dev/null 2>&1
(cd "$work/sim" && ls) | grep -o '^[0-9A-F]\{16\}\.kvl$' | cut -c1-16 \
    | sed -E 's/(..)(..)(..)(..)(..)(..)(..)(..)/\8\7\6\5\4\3\2\1/' | sort > "$work/loggers"
[ "$(wc -l < "$work/loggers")" -eq 5 ] || { echo "expected 5 loggers on the built-in line" >&2; exit 1; }

for run in 1 2; do
    (cd "$work" && timeout 60 digitemp_DS9097U -s "$pts" -w) > "$work/digitemp$run.txt" 2>&1 \
        || { echo "digitemp run $run failed:" >&2; cat "$work/digitemp$run.txt" >&2; exit 1; }
    grep -o '^[0-9A-F]\{16\} :' "$work/digitemp$run.txt" | cut -c1-16 | sort > "$work/roms$run"
    # Every logger, and the adapter's identification chip (family 81) beside them.
    if ! comm -13 "$work/roms$run" "$work/loggers" | diff /dev/null -; then
        echo "digitemp run $run misses loggers:" >&2; cat "$work/digitemp$run.txt" >&2; exit 1
    fi
    grep -q '^81' "$work/roms$run" || { echo "digitemp run $run misses the adapter chip" >&2; exit 1; }
    [ "$(wc -l < "$work/roms$run")" -eq 6 ] || { echo "digitemp run $run lists other ROMs" >&2; exit 1; }
done
diff "$work/roms1" "$work/roms2"

# owserver on a free loopback port, in the foreground of this script's background.
listed=false
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 20000))
    owserver --foreground --error_level=0 -d "$pts" -p "127.0.0.1:$port" > "$work/owserver.txt" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 40); do
        # A listing taken while owserver is still starting may be short: asked again.
        if timeout 10 owdir -s "127.0.0.1:$port" / > "$work/owdir.txt" 2>/dev/null \
            && [ "$(grep -cE '^/[0-9A-F]{2}\.' "$work/owdir.txt")" -ge "$(wc -l < "$work/roms1")" ]; then
            listed=true
            break 2
        fi
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
done
$listed || { echo "owdir did not list every device:" >&2; cat "$work/owserver.txt" "$work/owdir.txt" >&2; exit 1; }
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""

# owfs names a device FAMILY.SERIAL: the ROM without its CRC, family folder first.
sed -E 's/^(..)(.{12})..$/\/\1.\2/' "$work/roms1" | sort > "$work/folders"
grep -E '^/[0-9A-F]{2}\.[0-9A-F]{12}$' "$work/owdir.txt" | sort > "$work/listed"
diff "$work/folders" "$work/listed"
echo "digitemp and owserver over $pts:"; cat "$work/digitemp1.txt" "$work/owdir.txt"
