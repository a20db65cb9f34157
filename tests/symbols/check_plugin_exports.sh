#!/bin/sh
# Checks the dynamic symbol table of one plug-in binary. It must export:
#   - the format's entry points;
#   - each of the five SIMD back-ends' 145 operations under their full names,
#     the same operation list in every back-end, with type information and
#     virtual table; MRVAVX2FMA and MRVAVX512F without their destructors;
#   - MRVSIMD's type information;
# and nothing beyond the vector library's interface (MRV*, vMRV_*, GetSIMDFor,
# makeDefaultSIMD) and the standard library's template instances: no JUCE, no
# kernel helpers, nothing a back-end's instruction sets were compiled into
# apart from its own members.
# Usage: check_plugin_exports.sh LV2|VST3 <plug-in shared object>
set -eu
format=$1
binary=$2
[ -f "$binary" ] || { echo "$binary: not built"; exit 1; }

exports=$(nm -DC --defined-only "$binary" | sed -E 's/^[0-9a-f]+ . //')
status=0
fail() { echo "$format: $*"; status=1; }
exported() { printf '%s\n' "$exports" | grep -Fxq "$1"; }

case $format in
    LV2) entry_points="lv2_descriptor lv2ui_descriptor" ;;
    VST3) entry_points="GetPluginFactory ModuleEntry ModuleExit" ;;
    *) echo "unknown format $format"; exit 2 ;;
esac
for entry in $entry_points; do
    exported "$entry" || fail "entry point $entry not exported"
done

# The operations of one back-end, without the class name (destructors aside).
operations() {
    printf '%s\n' "$exports" | grep -E "^$1::[a-zA-Z]" | sed "s/^$1:://" | sort -u
}
reference=$(operations MRVSSE41)
for class in MRVSSE41 MRVAVX MRVAVXFMA MRVAVX2FMA MRVAVX512F; do
    list=$(operations $class)
    count=$(printf '%s\n' "$list" | grep -c . || true)
    [ "$count" -eq 145 ] || fail "$class exports $count operations, expected 145"
    [ "$list" = "$reference" ] || fail "$class's operations differ from MRVSSE41's"
    for what in "typeinfo for $class" "typeinfo name for $class" "vtable for $class"; do
        exported "$what" || fail "'$what' not exported"
    done
    # Anything else under the class name is a leak (the older back-ends may
    # export their destructors).
    other=$(printf '%s\n' "$exports" | grep -E "(^|[ :])$class::" | grep -Ev "^$class::([a-zA-Z]|~$class\(\)$)" || true)
    [ -z "$other" ] || fail "$class exports more than its members: $other"
done
for class in MRVAVX2FMA MRVAVX512F; do
    if printf '%s\n' "$exports" | grep -q "^$class::~"; then
        fail "$class's destructor is exported"
    fi
done
exported "typeinfo for MRVSIMD" || fail "'typeinfo for MRVSIMD' not exported"

# Everything else: the vector library's interface (its function templates' instances
# demangle with their return type first) or the standard library.
allowed='^((typeinfo|typeinfo name|vtable|VTT|guard variable) for )?(MRV|vMRV_|(void|bool) vMRV_)'
allowed="$allowed|^(GetSIMDFor|makeDefaultSIMD)\\("
allowed="$allowed|^((typeinfo|typeinfo name|vtable|VTT|guard variable) for )?([A-Za-z_][A-Za-z0-9_ *&]* )?(std|__gnu_cxx)::"
# Type information of plain function types made of built-in types (what
# std::function<long()> asks for), weak and default-visible like the std:: ones.
allowed="$allowed|^(typeinfo|typeinfo name) for (void|bool|char|int|long|unsigned|float|double)[ a-z]*( \\(\\*\\))? ?\\([a-z ,]*\\)$"
# The linker's own section-boundary markers, which GNU ld exports from a
# module that links system libraries such as OpenGL's; they carry no code.
allowed="$allowed|^(__bss_start|_edata|_end)$"
entries=$(printf '%s\n' $entry_points | sed 's/.*/^&$/' | paste -sd'|')
unexpected=$(printf '%s\n' "$exports" | grep -Ev "$allowed|$entries" || true)
if [ -n "$unexpected" ]; then
    fail "symbols exported beyond the entry points and the vector library's interface:"
    printf '%s\n' "$unexpected" | head -20
fi
# Kernel helpers live in mrv::simd::<isa>; not even a standard template
# instantiated over one of them may leave the binary.
if printf '%s\n' "$exports" | grep -Eq '(^|[^A-Za-z0-9_])mrv::'; then
    fail "kernel symbols exported:"
    printf '%s\n' "$exports" | grep -E '(^|[^A-Za-z0-9_])mrv::' | head -10
fi

[ $status -eq 0 ] && echo "$format: entry points, 5 x 145 back-end operations with type information and virtual tables, nothing else"
exit $status
