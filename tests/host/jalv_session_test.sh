#!/usr/bin/env bash
# Runs the built LV2 in jalv, a real third-party LV2 host, against a JACK
# server with the dummy driver, for a few seconds: checks the parameters are
# controls with their real values, changes controls through jalv's console
# and checks jalv and the plug-in took them, lists the presets, then ends
# jalv by closing its input. Every wait is bounded and the test stops what it started. Exits 77
# (skipped) when no JACK server can start here.
set -uo pipefail
. "$(dirname "$0")/jack_dummy_server.sh"
uri=$1
seconds=${MRV_JALV_SECONDS:-3}

# A server name of our own, so a user's JACK server is never touched.
export JACK_DEFAULT_SERVER="mrv-test-$$"
workdir=$(mktemp -d)
jackd_pid=""
jalv_pid=""
cleanup() {
    stop_gracefully "$jalv_pid"
    stop_gracefully "$jackd_pid"
    exec 3>&- 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

if ! start_jack_dummy_server "$workdir/jackd.log"; then
    echo "SKIPPED: no JACK server could start here:"
    cat "$workdir/jackd.log"
    exit 77
fi

# jalv reads commands from standard input; a FIFO we hold open keeps it idle.
# Its output is line-buffered so the log can be read while it runs.
mkfifo "$workdir/stdin"
stdbuf -oL jalv -n mrv-plinthwave "$uri" <"$workdir/stdin" >"$workdir/jalv.log" 2>&1 &
jalv_pid=$!
exec 3>"$workdir/stdin"

# jalv's output without its "> " prompts.
jalv_output() { sed 's/^\(> \)*//' "$workdir/jalv.log"; }
# Waits up to 5 s for a line of jalv's output matching the pattern.
wait_for_output() {
    for _ in $(seq 50); do
        grep -qE "$1" <<<"$(jalv_output)" && return 0
        sleep 0.1
    done
    return 1
}
fail() { echo "$1"; cat "$workdir/jalv.log"; exit 1; }

# jalv registers its ports one at a time: wait for all four audio ports.
ports=""
for _ in $(seq 100); do
    ports=$(timeout 2 jack_lsp 2>/dev/null | grep '^mrv-plinthwave:' || true)
    [ "$(echo "$ports" | grep -c 'audio_\(in\|out\)')" -ge 4 ] && break
    sleep 0.1
done
[ -n "$ports" ] || fail "jalv did not register the plug-in's ports:"
echo "jalv ports:"
echo "$ports"
[ "$(echo "$ports" | grep -c audio_in)" -eq 2 ] && [ "$(echo "$ports" | grep -c audio_out)" -eq 2 ] \
    || { echo "expected 2 audio inputs and 2 audio outputs"; exit 1; }

# Run connected to the dummy system ports.
timeout 2 jack_connect system:capture_1 mrv-plinthwave:audio_in_1 2>/dev/null
timeout 2 jack_connect mrv-plinthwave:audio_out_1 system:playback_1 2>/dev/null

# jalv answers each "set" with the value the port now holds. The host's bypass
# ("enabled"), off and on again while audio runs, in both of jalv's syntaxes.
echo "set enabled 0" >&3
wait_for_output '^enabled = 0\.0+$' || fail "jalv did not take \"set enabled 0\":"
sleep 0.5
echo "enabled = 1" >&3
wait_for_output '^enabled = 1\.0+$' || fail "jalv did not take \"enabled = 1\":"
echo "jalv set the plug-in's \"enabled\" port to 0 and back to 1"
# A control no port has is refused, not taken.
echo "set no_such_control 1" >&3
wait_for_output 'no control named .no_such_control' || fail "jalv took a control the plug-in does not have:"

# The parameters are control ports in their own units: jalv lists all 24
# with their real defaults.
echo controls >&3
count_controls() { jalv_output | grep -oE "^p[0-9]+ = " | sort -u | wc -l; }
for _ in $(seq 50); do
    [ "$(count_controls)" -ge 24 ] && break
    sleep 0.1
done
echo "jalv controls:"
jalv_output | grep -E "^p[0-9]+ = " | sort -u -V
[ "$(count_controls)" -eq 24 ] || fail "expected 24 parameter controls"
for expected in 'p4 = 200\.0+' 'p7 = 5000\.0+' 'p14 = 100\.0+' 'p0 = 1\.0+'; do
    wait_for_output "^$expected\$" || fail "jalv shows no control \"$expected\":"
done

# "HQ Mode" on from the host: the plug-in switches chains and reports the
# new latency on its latency port, which jalv passes on to JACK as its
# ports' latency.
port_latency() { timeout 2 jack_lsp -l mrv-plinthwave:audio_out_1 2>/dev/null \
    | sed -n 's/.*latency = \[ *[0-9]* *\([0-9]*\) *\].*/\1/p' | sort -n | tail -1; }
# (The figure includes the dummy playback port's own latency.)
before=$(port_latency)
[ -n "$before" ] || fail "jack_lsp shows no latency for the plug-in's output:"
echo "set p19 1" >&3
wait_for_output '^p19 = 1\.0+$' || fail "jalv did not take \"set p19 1\":"
latency=$before
for _ in $(seq 50); do
    latency=$(port_latency)
    [ "${latency:-0}" -gt "$before" ] && break
    sleep 0.1
done
[ "${latency:-0}" -gt "$before" ] || fail "the plug-in reported no latency after \"HQ Mode\" went on from the host:"
echo "\"HQ Mode\" set from the host: the output's latency went from $before to $latency samples"

# The factory presets by name, none without one.
echo presets >&3
wait_for_output 'Gentle Lift' || fail "jalv lists no factory preset \"Gentle Lift\":"
jalv_output | grep -E '^<[^>]*> *"?"?$' && fail "jalv lists a preset without a name:"

sleep "$seconds"
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv died while running:"

# Closing its input is how a console user ends jalv: it closes the plug-in
# and exits 0.
exec 3>&-
wait_for_exit "$jalv_pid" || fail "jalv did not exit within 5 s of its input closing"
wait "$jalv_pid"
status=$?
jalv_pid=""
[ "$status" -eq 0 ] || fail "jalv ended with status $status"
echo "jalv ran the plug-in for ${seconds} s, took the control changes and exited cleanly"
