#!/usr/bin/env bash
# lv2apply, lilv's command-line renderer, runs the built LV2 over a sound
# file: it connects only audio and control ports, so the plug-in's event
# ports must be optional to it. At its defaults the plug-in hands the file
# back unchanged; with Master Gain at -6 dB from lv2apply's control option
# the settled output is the input at that gain. Exits 77 (skipped) where
# lv2apply is not installed.
#   lv2apply_test.sh <LV2 URI>      (LV2_PATH finds the built bundle)
set -uo pipefail
uri=$1
command -v lv2apply >/dev/null || { echo "SKIPPED: lv2apply (lilv-utils) is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One second of three sines, stereo, 32-bit float at 48 kHz.
python3 - "$work/in.wav" <<'EOF'
import math, struct, sys
rate, frames = 48000, 48000
samples = []
for i in range(frames):
    t = i / rate
    for phase in (0.0, 1.0):
        samples.append(0.25 * math.sin(2 * math.pi * 100 * t + phase) + 0.25 * math.sin(2 * math.pi * 1000 * t + 2 * phase)
                       + 0.2 * math.sin(2 * math.pi * 8000 * t + 3 * phase))
data = struct.pack('<%df' % len(samples), *samples)
fmt = struct.pack('<HHIIHH', 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE')
    f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data)
EOF

render() { # output file, then lv2apply's control options
    local out=$1
    shift
    timeout 60 lv2apply "$@" -i "$work/in.wav" -o "$out" "$uri" >"$work/lv2apply.log" 2>&1 && [ -s "$out" ] && return 0
    echo "lv2apply rendered no file:"
    cat "$work/lv2apply.log"
    exit 1
}
render "$work/flat.wav"
render "$work/gain.wav" -c p15 -6

# Compares an output with the input: "same" sample for sample, or a gain in
# dB over the second half (the first holds the gain's glide).
compare() { # output, "same" or the gain
    python3 - "$work/in.wav" "$@" <<'EOF'
import struct, sys

def samples(path):
    data = open(path, 'rb').read()
    pos, fmt, values = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif chunk == b'data':
            values = body
        pos += 8 + size + (size & 1)
    if fmt is None or values is None or fmt[0] != 3 or fmt[5] != 32:
        sys.exit('%s holds no 32-bit float samples (format %s)' % (path, fmt))
    return fmt[1], struct.unpack('<%df' % (len(values) // 4), values[:len(values) // 4 * 4])

(channels_in, reference), (channels_out, output) = samples(sys.argv[1]), samples(sys.argv[2])
if channels_out != channels_in or len(output) != len(reference):
    sys.exit('%s: %d channels, %d samples; the input has %d, %d'
             % (sys.argv[2], channels_out, len(output), channels_in, len(reference)))
if sys.argv[3] == 'same':
    differing = sum(1 for a, b in zip(reference, output) if a != b)
    if differing:
        sys.exit('%s: %d samples differ from the input' % (sys.argv[2], differing))
    print('%s: the input, unchanged' % sys.argv[2])
else:
    gain = 10 ** (float(sys.argv[3]) / 20)
    half = len(reference) // 2
    worst = max(abs(b - a * gain) for a, b in zip(reference[half:], output[half:]))
    if worst > 1e-5:
        sys.exit('%s: the second half is not the input at %s dB (off by up to %g)' % (sys.argv[2], sys.argv[3], worst))
    print('%s: the input at %s dB' % (sys.argv[2], sys.argv[3]))
EOF
}
compare "$work/flat.wav" same || exit 1
compare "$work/gain.wav" -6 || exit 1
echo "lv2apply rendered the file through the plug-in"
