#!/usr/bin/env bash
# kvltool read through kvm-sim-serial, which stops answering (SIGSTOP) while the second logger is
# read: the run ends within a few seconds, says why and how many loggers were left, and fails.
# Usage: kvltool_serial_silent.sh BIN_FOLDER
set -euo pipefail
bin="$1"
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
coproc emulator { exec "$bin/kvm-sim-serial"; }
emulator_pid=$emulator_PID
trap 'kill -CONT "$emulator_pid" 2>/dev/null || true; kill "$emulator_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r -t 10 pts <&"${emulator[0]}"
[[ "$pts" == /dev/pts/* ]] || { echo "no pseudo-terminal path from kvm-sim-serial: '$pts'" >&2; exit 1; }

exec {tool}< <(exec "$bin/kvltool" read --port "serial:$pts" --out "$work/out" --format kvl 2>&1 >/dev/null)
tool_pid=$!
readings=0
while read -r -t 30 line <&"$tool"; do
    echo "$line" >> "$work/tool.txt"
    if [[ "$line" == Reading* ]]; then
        readings=$((readings + 1))
        [ "$readings" -lt 2 ] || break
    fi
done
[ "$readings" -eq 2 ] || { echo "kvltool did not get to the second logger" >&2; cat "$work/tool.txt" >&2; exit 1; }
kill -STOP "$emulator_pid"
start=$(date +%s%N)
cat <&"$tool" >> "$work/tool.txt" || true
status=0
wait "$tool_pid" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))

cat "$work/tool.txt"
echo "kvltool ended ${elapsed_ms} ms after the adapter fell silent, exit status $status"
[ "$status" -ne 0 ] || { echo "the read was reported as a success" >&2; exit 1; }
[ "$elapsed_ms" -lt 6000 ] || { echo "the silent adapter was waited for too long" >&2; exit 1; }
grep -q '^kvltool: read stopped (adapter gone), 3 logger(s) left unread$' "$work/tool.txt" \
    || { echo "no line saying why the read stopped" >&2; exit 1; }
