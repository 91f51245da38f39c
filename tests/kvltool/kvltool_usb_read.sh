#!/usr/bin/env bash
# End to end over the DS2490 backend: kvltool reads every logger of the built-in line through
# PORT (usb-sim, or usb-socket:PATH with kvm-sim-usb serving the emulator when PORT is "socket")
# and saves the same loggers as a read through the simulated adapter, every file checking. Over
# the socket the line runs on a virtual clock (the scenario sets "clock"), which the waits of the
# read have to move in the emulator's process. (Two reads differ in their times; the memory
# images are compared byte for byte in tst_UsbAdapter.)
# Usage: kvltool_usb_read.sh BIN_FOLDER PORT
set -euo pipefail
bin="$1"
port="$2"
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
trap 'rm -rf "$work"' EXIT
line=sim
if [ "$port" = socket ]; then
    sed '0,/{/s//{ "clock": "2024-05-01T12:00:00Z",/' "$(dirname "$0")/../../sim/scenarios/builtin.json" > "$work/clocked.json"
    line="sim:$work/clocked.json"
    coproc emulator { exec "$bin/kvm-sim-usb" "$work/ds2490.socket" "$work/clocked.json"; }
    trap 'kill "$emulator_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
    read -r -t 10 served <&"${emulator[0]}"
    [ "$served" = "$work/ds2490.socket" ] || { echo "kvm-sim-usb did not start: '$served'" >&2; exit 1; }
    port="usb-socket:$served"
fi

"$bin/kvltool" read --port "$port" --out "$work/usb" --format kvl > "$work/usb.txt"
"$bin/kvltool" read --port "$line" --out "$work/sim" --format kvl > "$work/sim.txt"

(cd "$work/usb" && ls) > "$work/usb.names"
(cd "$work/sim" && ls) > "$work/sim.names"
diff "$work/sim.names" "$work/usb.names"
[ "$(wc -l < "$work/usb.names")" -eq 5 ] || { echo "expected 5 loggers" >&2; exit 1; }
if "$bin/kvltool" check "$work/usb"/*.kvl | grep -v $'\tOK$'; then
    echo "a file read over $port does not check" >&2
    exit 1
fi
echo "read over $port:"; cat "$work/usb.txt"
