#!/usr/bin/env bash
# sord_validate checks the built bundle's Turtle files against the LV2
# vocabularies installed on the system (lv2-dev's, with the RDF, OWL, FOAF
# and DOAP schemas they need): every class, property, domain and range as
# those vocabularies define them. Exits 77 (skipped) where sord_validate or
# the vocabularies are not installed.
#   lv2_validate_test.sh <bundle>
set -uo pipefail
bundle=$1
command -v sord_validate >/dev/null || { echo "SKIPPED: sord_validate (sordi) is not installed"; exit 77; }

specs=""
for dir in /usr/lib/lv2 /usr/lib/x86_64-linux-gnu/lv2 /usr/local/lib/lv2; do
    [ -f "$dir/core.lv2/lv2core.ttl" ] && [ -d "$dir/schemas.lv2" ] && { specs=$dir; break; }
done
[ -n "$specs" ] || { echo "SKIPPED: no LV2 vocabularies with their schemas (lv2-dev) are installed"; exit 77; }

# The vocabularies' bundles whole (their people and releases live in files
# of their own), not the plug-ins beside them.
shopt -s nullglob
vocabularies=("$specs"/schemas.lv2/*.ttl)
for dir in "$specs"/*.lv2; do
    grep -q "lv2:Specification" "$dir/manifest.ttl" 2>/dev/null && vocabularies+=("$dir"/*.ttl)
done
files=("$bundle"/*.ttl)
[ "${#files[@]}" -ge 4 ] || { echo "the bundle $bundle holds ${#files[@]} Turtle files, not 4"; exit 1; }

# The vocabularies alone validate clean, so every error is the bundle's.
report=$(sord_validate "${vocabularies[@]}" "${files[@]}" 2>&1)
status=$?
echo "$report" | tail -1
if [ "$status" -ne 0 ] || ! grep -qE "^Found 0 errors" <<<"$report"; then
    echo "sord_validate finds fault with the bundle:"
    echo "$report" | head -60
    exit 1
fi
echo "sord_validate finds no error in the bundle's Turtle"
