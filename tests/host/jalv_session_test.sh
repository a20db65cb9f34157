#!/usr/bin/env bash
# Runs the built LV2 in jalv, a real third-party LV2 host, against a JACK
# server with the dummy driver, for a few seconds. Every wait is bounded and
# the test stops what it started. Exits 77 (skipped) when no JACK server can
# start here.
set -uo pipefail
uri=$1
seconds=${MRV_JALV_SECONDS:-3}

# A server name of our own, so a user's JACK server is never touched.
export JACK_DEFAULT_SERVER="mrv-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
workdir=$(mktemp -d)
jackd_pid=""
jalv_pid=""
cleanup() {
    [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null
    sleep 0.2
    [ -n "$jalv_pid" ] && kill -9 "$jalv_pid" 2>/dev/null
    [ -n "$jackd_pid" ] && kill -9 "$jackd_pid" 2>/dev/null
    exec 3>&- 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 256 >"$workdir/jackd.log" 2>&1 &
jackd_pid=$!

up=0
for _ in $(seq 50); do
    if timeout 2 jack_lsp >/dev/null 2>&1; then up=1; break; fi
    kill -0 "$jackd_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$up" -ne 1 ]; then
    echo "SKIPPED: no JACK server could start here:"
    cat "$workdir/jackd.log"
    exit 77
fi

# jalv reads commands from standard input; a FIFO we hold open keeps it idle.
mkfifo "$workdir/stdin"
jalv -n mrv-plinthwave "$uri" <"$workdir/stdin" >"$workdir/jalv.log" 2>&1 &
jalv_pid=$!
exec 3>"$workdir/stdin"

# jalv registers its ports one at a time: wait for all four audio ports.
ports=""
for _ in $(seq 100); do
    ports=$(timeout 2 jack_lsp 2>/dev/null | grep '^mrv-plinthwave:' || true)
    [ "$(echo "$ports" | grep -c 'audio_\(in\|out\)')" -ge 4 ] && break
    sleep 0.1
done
if [ -z "$ports" ]; then
    echo "jalv did not register the plug-in's ports:"
    cat "$workdir/jalv.log"
    exit 1
fi
echo "jalv ports:"
echo "$ports"
[ "$(echo "$ports" | grep -c audio_in)" -eq 2 ] && [ "$(echo "$ports" | grep -c audio_out)" -eq 2 ] \
    || { echo "expected 2 audio inputs and 2 audio outputs"; exit 1; }

# Ask for jalv's controls now; its output reaches the log when it exits.
echo controls >&3

# Let it run, connected to the dummy system ports, then check it is still alive.
timeout 2 jack_connect system:capture_1 mrv-plinthwave:audio_in_1 2>/dev/null
timeout 2 jack_connect mrv-plinthwave:audio_out_1 system:playback_1 2>/dev/null
sleep "$seconds"
kill -0 "$jalv_pid" 2>/dev/null || { echo "jalv died while running:"; cat "$workdir/jalv.log"; exit 1; }

kill -INT "$jalv_pid"
for _ in $(seq 50); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$jalv_pid" 2>/dev/null; then
    echo "jalv did not exit within 5 s of SIGINT"
    cat "$workdir/jalv.log"
    exit 1
fi
wait "$jalv_pid"
status=$?
jalv_pid=""
# jalv exits 0 on SIGINT after closing the plug-in; a crash shows as 128+signal.
[ "$status" -lt 128 ] || { echo "jalv ended with status $status"; cat "$workdir/jalv.log"; exit 1; }
echo "jalv ran the plug-in for ${seconds} s and exited cleanly"

# The plug-in's parameters appear among jalv's controls: one control for each
# distinct parameter the bundle declares.
ttl=$(ls "${LV2_PATH%%:*}"/*.lv2/dsp.ttl 2>/dev/null | head -1)
declared=$(grep -B1 'a lv2:Parameter' "$ttl" | grep -o '^plug:[A-Za-z0-9_]*' | sort -u | wc -l)
controls=$(grep -E '^(> )?[A-Za-z0-9_]+ = ' "$workdir/jalv.log" | sed 's/^> //')
echo "jalv controls:"
echo "$controls"
[ "$declared" -gt 0 ] && [ "$(echo "$controls" | grep -c .)" -eq "$declared" ] \
    || { echo "expected $declared controls"; cat "$workdir/jalv.log"; exit 1; }
