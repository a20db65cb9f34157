# Sourced by the host test scripts and scripts/display-screenshots.sh: a JACK
# server with the dummy driver under a name of the caller's
# (JACK_DEFAULT_SERVER), and ways to wait for processes and to stop them that
# let them end cleanly. A server killed outright leaves its entry in the
# machine's JACK server registry, and once that fills no JACK server starts.

# start_jack_dummy_server LOG: starts jackd into LOG, sets jackd_pid, and
# returns 1 when no server answers within 5 s.
start_jack_dummy_server() {
    # The dummy driver needs no sound card, so none is reserved.
    export JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -d dummy -r 48000 -p 256 >"$1" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 50); do
        timeout 2 jack_lsp >/dev/null 2>&1 && return 0
        kill -0 "$jackd_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# stop_gracefully PID...: asks each process to end, waits up to 5 s for all of
# them, then kills what is left.
stop_gracefully() {
    local pids=() pid
    for pid in "$@"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
    done
    for _ in $(seq 50); do
        local alive=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ "$alive" -eq 0 ] && return 0
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    return 0
}

# wait_for_exit PID: returns 1 when the process is still running after 5 s.
wait_for_exit() {
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
