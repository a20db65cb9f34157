#!/bin/sh
# Checks what a back-end's object file exports: its 145 operations, its type
# information and its virtual table with default visibility, and - for the
# AVX2 and AVX-512 back-ends - a destructor that is not exported.
# Usage: check_backend_exports.sh <class> <object>
set -eu
class=$1
object=$2
symbols=$(readelf -Ws --wide "$object" | c++filt | awk '($4 == "FUNC" || $4 == "OBJECT") && $5 != "LOCAL" { v = $6; $1 = $2 = $3 = $4 = $5 = $6 = $7 = ""; print v "|" $0 }' | sed 's/| */|/')
status=0
operations=$(printf '%s\n' "$symbols" | grep -c "^DEFAULT|$class::[a-zA-Z]" || true)
if [ "$operations" -ne 145 ]; then
    echo "$class: $operations operations exported, expected 145"
    status=1
fi
for what in "typeinfo for $class" "typeinfo name for $class" "vtable for $class"; do
    printf '%s\n' "$symbols" | grep -qx "DEFAULT|$what" || { echo "$class: '$what' not exported"; status=1; }
done
case $class in
    MRVAVX2FMA | MRVAVX512F)
        if printf '%s\n' "$symbols" | grep -q "^DEFAULT|$class::~"; then
            echo "$class: the destructor is exported"
            status=1
        fi ;;
esac
[ $status -eq 0 ] && echo "$class: 145 operations, type information and virtual table exported"
exit $status
