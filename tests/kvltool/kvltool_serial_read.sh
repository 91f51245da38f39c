#!/usr/bin/env bash
# End to end over a real terminal: kvltool reads every logger of the built-in line through the
# DS2480B emulator served by kvm-sim-serial on a pseudo-terminal, and saves the same loggers as
# a read of the built-in line through the simulated adapter. Pages are CRC-checked on the way.
# REVISION is the chip revision the emulator reports (its default without one).
# Usage: kvltool_serial_read.sh BIN_FOLDER [REVISION]
set -euo pipefail
bin="$1"
revision=()
[ $# -lt 2 ] || revision=(--revision "$2")
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
coproc emulator { exec "$bin/kvm-sim-serial" "${revision[@]}"; }
trap 'kill "$emulator_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r -t 10 pts <&"${emulator[0]}"
[[ "$pts" == /dev/pts/* ]] || { echo "no pseudo-terminal path from kvm-sim-serial: '$pts'" >&2; exit 1; }

"$bin/kvltool" read --port "serial:$pts" --out "$work/serial" --format kvl > "$work/serial.txt"
"$bin/kvltool" read --port sim --out "$work/sim" --format kvl > "$work/sim.txt"

(cd "$work/serial" && ls) > "$work/serial.names"
(cd "$work/sim" && ls) > "$work/sim.names"
diff "$work/sim.names" "$work/serial.names"
[ "$(wc -l < "$work/serial.names")" -eq 5 ] || { echo "expected 5 loggers" >&2; exit 1; }
if "$bin/kvltool" check "$work/serial"/*.kvl | grep -v $'\tOK$'; then
    echo "a file read over the serial line does not check" >&2
    exit 1
fi
echo "read over $pts:"; cat "$work/serial.txt"
