#!/usr/bin/env bash
# The X server the editor is on goes away while the editor is open: the host
# lives on (Xlib's default ends the process when its connection breaks), keeps
# running blocks, closes the editor and the plug-in, and exits cleanly. The
# test starts an X server of its own and ends it.
#   x_server_loss_test.sh <probe>
set -uo pipefail
probe=$1
workdir=$(mktemp -d)
xvfb_pid=""
probe_pid=""
cleanup() {
    [ -n "$probe_pid" ] && kill -9 "$probe_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

command -v Xvfb >/dev/null || { echo "SKIPPED: no Xvfb"; exit 77; }
# Xvfb picks a free display and writes its number to the pipe.
exec 4<> <(:)
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 number <&4 || { echo "SKIPPED: Xvfb did not start"; cat "$workdir/xvfb.log"; exit 77; }

export HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/config" XDG_DATA_HOME="$workdir/data"
mkdir -p "$HOME"
DISPLAY=":$number" "$probe" editor 5 >"$workdir/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq 150); do
    grep -q "editor open" "$workdir/probe.log" && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q "editor open" "$workdir/probe.log" || { echo "the editor did not open:"; cat "$workdir/probe.log"; exit 1; }

kill -9 "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
echo "the X server is gone; the host keeps running"

for _ in $(seq 200); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$probe_pid" 2>/dev/null; then
    echo "the host hangs after the X server went away:"
    cat "$workdir/probe.log"
    exit 1
fi
wait "$probe_pid"
status=$?
probe_pid=""
cat "$workdir/probe.log"
[ "$status" -eq 0 ] || { echo "the host ended with status $status when the X server went away"; exit 1; }
grep -q "^closed$" "$workdir/probe.log" || { echo "the host did not close the editor and the plug-in"; exit 1; }
echo "the host outlived its X server, closed the editor and exited cleanly"
