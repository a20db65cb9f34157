#!/bin/sh
# Fails when a back-end's object file defines weak symbols other than its own
# class's members, type information and virtual table: the linker would merge
# such code across back-ends built with different instruction sets.
# DW.ref.* are data references to the exception personality routine, not code.
# Usage: check_backend_symbols.sh <class> <object>
set -eu
class=$1
object=$2
weak=$(nm -C --defined-only "$object" | grep -P '^\S*\s+[WVu]\s' || true)
bad=$(printf '%s\n' "$weak" | grep . | grep -Pv "\s[WVu]\s((typeinfo|typeinfo name|vtable) for $class$|$class::|DW\.ref\.__gxx_personality_v0$)" || true)
if [ -n "$bad" ]; then
    echo "$class: weak symbols that could be merged across back-ends in $object:"
    printf '%s\n' "$bad"
    exit 1
fi
echo "$class: no mergeable weak symbols"
