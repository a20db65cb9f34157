#!/usr/bin/env bash
# A host that renders without the editor, with DISPLAY unset, must not reach
# any X server: the plug-in opens no X connection (JUCE's own plug-in message
# thread would open one, trying ":0" without DISPLAY). Every connect() the
# host process makes is traced by a preloaded library; an X connection is a
# Unix socket under /tmp/.X11-unix (also in the abstract namespace) or a TCP
# port from 6000.
#   no_x_without_editor_test.sh <probe> <tracer library>
set -uo pipefail
probe=$1
tracer=$2
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT

# X connections in a trace file.
x_connections() { grep -E '^unix @?/tmp/\.X11-unix/|^inet .*:60[0-9][0-9]$' "$1"; }

# The tracer works: Xlib asked for ":0" shows up, server or not.
env -u DISPLAY MRV_CONNECT_TRACE="$workdir/self.log" LD_PRELOAD="$tracer" "$probe" x-connect
x_connections "$workdir/self.log" >/dev/null || { echo "the tracer saw no X connection from Xlib:"; cat "$workdir/self.log"; exit 1; }

env -u DISPLAY MRV_CONNECT_TRACE="$workdir/headless.log" LD_PRELOAD="$tracer" "$probe" headless \
    || { echo "the headless render failed"; exit 1; }
touch "$workdir/headless.log"
if x_connections "$workdir/headless.log"; then
    echo "a render without the editor connected to an X server (above)"
    exit 1
fi
echo "a headless render with DISPLAY unset made $(wc -l <"$workdir/headless.log") connections, none to an X server"
