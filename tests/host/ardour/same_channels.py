#!/usr/bin/env python3
"""Compares the two channels of a 32-bit float WAV file sample for sample.
Exit 0 when no sample differs by more than the tolerance (default 0) and the
left channel is not silent; prints what differs.
   same_channels.py <file.wav> [tolerance]"""
import struct
import sys


def channels(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise ValueError(path + ' is no WAV file')
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif chunk == b'data':
            samples = struct.unpack('<%df' % (size // 4), body[:size // 4 * 4])
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[5] != 32:
        raise ValueError(path + ' holds no 32-bit float samples')
    count = fmt[1]
    return [samples[i::count] for i in range(count)]


left, right = channels(sys.argv[1])[:2]
tolerance = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
differing = [i for i, (a, b) in enumerate(zip(left, right)) if a != b]
worst = max((abs(left[i] - right[i]) for i in differing), default=0.0)
peak = max(abs(v) for v in left)
if peak < 1e-3:
    print('%s: the left channel is silent' % sys.argv[1])
    sys.exit(1)
if differing:
    print('%s: %d of %d samples differ (first at %d, largest difference %g)'
          % (sys.argv[1], len(differing), len(left), differing[0], worst))
    sys.exit(1 if worst > tolerance else 0)
print('%s: both channels hold the same %d samples' % (sys.argv[1], len(left)))
