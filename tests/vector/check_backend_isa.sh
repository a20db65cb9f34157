#!/bin/sh
# Fails when a back-end's object file holds an instruction outside the
# instruction sets of its class. Usage: check_backend_isa.sh <backend> <object>
set -eu
backend=$1
object=$2

# Instruction lines only: "  addr:<TAB>mnemonic operands".
listing=$(objdump -d --no-show-raw-insn "$object" | grep -P '^\s*[0-9a-f]+:\t' || true)
[ -n "$listing" ] || { echo "no code in $object"; exit 1; }

avx512=' %zmm|%k[0-7]|\{%k|\{1to|%[xy]mm(1[6-9]|2[0-9]|3[01])\b'
fma='\tvfn?m(add|sub)'
# AVX2: gathers, lane crossing, 128-bit integer inserts and 256-bit integer arithmetic.
avx2='\tv(p?gather|pbroadcast|perm(d|q|ps|pd|2i128)\s|inserti128|extracti128|pmaskmov|ps[lr]lv|psrav|pblendd)'
int256='\tvp[a-z0-9]+\s.*%ymm'
int256Allowed='\tv(permil|perm2f128|ptest)'

case $backend in
    SSE41) forbidden='\tv[a-z]|%ymm' ;;
    AVX) forbidden="$avx512|$fma|$avx2" ;;
    AVXFMA) forbidden="$avx512|$avx2" ;;
    AVX2FMA) forbidden="$avx512" ;;
    # AVX-512F only: no VL (packed EVEX on xmm/ymm), DQ, BW or CD instructions.
    # Scalar instructions may use xmm16-31: their EVEX forms are AVX-512F.
    AVX512F) forbidden='%ymm(1[6-9]|2[0-9]|3[01])\b|^(?!.*\tv(?!broadcast)[a-z0-9]*(ss|sd)\s|.*\tv(mov[dq]|insertps|extractps|pinsr[dq]|pextr[dq])\s).*%xmm(1[6-9]|2[0-9]|3[01])\b|%[xy]mm.*(\{%k|\{1to)|\tv(and|andn|or|xor)p[sd]\s.*%zmm|\tv(cvtt?p[sd]2u?qq|cvtu?qq2p|fpclass|range|reduce|pmullq|pmov[dq]2m|pmovm2)|\tv(extract|insert|broadcast)[fi](32x8|64x2|32x2)|\tvp[a-z]+[bw]\s.*%zmm|\tk[a-z]+[bdq]\s|\tvp(conflict|lzcnt|broadcastm)' ;;
    *) echo "unknown back-end $backend"; exit 2 ;;
esac

bad=$(printf '%s\n' "$listing" | grep -P "$forbidden" || true)
if [ "$backend" = AVX ] || [ "$backend" = AVXFMA ]; then
    bad=$(printf '%s\n%s\n' "$bad" "$(printf '%s\n' "$listing" | grep -P "$int256" | grep -Pv "$int256Allowed" || true)" | grep . || true)
fi
if [ -n "$bad" ]; then
    echo "$backend: instructions outside its instruction sets in $object:"
    printf '%s\n' "$bad" | head -20
    exit 1
fi
echo "$backend: $(printf '%s\n' "$listing" | wc -l) instructions, all within its instruction sets"
