# The script fuzz target for 60 seconds (its tight runs in the harshest collection mode,
# seeded with the rooting shapes) and each loader's for 5 (natively, with clang); no
# display needed.
fuzz="$(dirname "${BASH_SOURCE[0]}")/../fuzz"
status=0
echo "-- xtal"
"$fuzz" xtal 60 || status=1
for target in $("$fuzz" list); do
  [ "$target" = xtal ] && continue
  echo "-- $target"
  "$fuzz" "$target" 5 || status=1
done
exit $status
