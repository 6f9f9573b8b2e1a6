#!/usr/bin/env bash
# The slips of scripts/mutate on a small fixture: the listing is the one expected (each rule's
# slips, nothing from comments, preprocessor lines or text that is not SQL) and the same on every
# run; the seeded order is a fixed permutation of it; a slip applied changes only its own line;
# an entry judged equivalent names its own slip only; an earlier run's slip is found on its moved
# line; the sync of a worker copies changed files, drops removed ones and leaves build folders alone.
# Usage: mutate_slips_test.sh SCRIPTS_DIR FIXTURE_DIR
set -u
helper="$(cd "$1" && pwd)/mutate-slips"
fixture="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

root="$work/tree"
mkdir -p "$root/common" "$root/platform/db" "$root/scripts"
cp "$fixture/money.cpp" "$root/common/money.cpp"
cp "$fixture/schema.cpp" "$root/platform/db/schema.cpp"
printf '# the fixture only\ncommon/money.cpp\n' >"$root/scripts/money-files"

# The listing: ids and mutated lines as expected, twice the same.
python3 "$helper" list "$root" >"$work/list1" || fail "list exited $?"
python3 "$helper" list "$root" >"$work/list2"
cmp -s "$work/list1" "$work/list2" || fail "two listings differ"
cut -f1,3 "$work/list1" >"$work/got"
diff -u "$fixture/expected.txt" "$work/got" || fail "the listing is not the expected one"
for rule in arith cmp bound date write money column stale; do
  grep -q ":$rule:" "$work/got" || fail "no slip of rule $rule"
done
# Comments, the define and the text that is no SQL (lines 3 to 6 and 11) give none.
grep -qE '^common/money.cpp:(3|5|6|11):' "$work/got" && fail "a slip in a comment, define or plain text"

# The seeded order: the same for one seed, a permutation of the listing, another for another seed.
python3 "$helper" sample "$root" 7 >"$work/s7a"
python3 "$helper" sample "$root" 7 >"$work/s7b"
python3 "$helper" sample "$root" 8 >"$work/s8"
cmp -s "$work/s7a" "$work/s7b" || fail "one seed gave two orders"
cmp -s "$work/s7a" "$work/s8" && fail "two seeds gave one order"
[ "$(sort "$work/s7a")" = "$(cut -f1 "$work/list1" | sort)" ] || fail "the order is no permutation of the slips"

# A slip applied: only its line changes, to the listed mutated line.
id="common/money.cpp:21:arith:sql->+@58"
cp "$root/common/money.cpp" "$work/before"
python3 "$helper" apply "$root" "$id" >"$work/shown" || fail "apply exited $?"
diff "$work/before" "$root/common/money.cpp" | grep '^[<>]' >"$work/changed"
[ "$(grep -c '' "$work/changed")" = 2 ] || fail "apply changed more than one line"
grep -q '^> .*ysje=ysje+?1 WHERE' "$work/changed" || fail "apply did not write the slip: $(cat "$work/changed")"
[ "$(sed -n 2p "$work/shown")" = "$(grep -F "$id" "$work/list1" | cut -f3)" ] || fail "apply shows another line"
cp "$work/before" "$root/common/money.cpp"
python3 "$helper" apply "$root" "common/money.cpp:21:arith:sql->+@99" 2>/dev/null && fail "an unknown slip applied"
cmp -s "$work/before" "$root/common/money.cpp" || fail "an unknown slip changed the file"

# The slips judged equivalent: an entry names its slip by id and line before, also after the lines
# above it moved; of two alike lines only the one on its own line (after a move, none: the check
# of stale entries names it, as it names an entry whose slip is gone).
twice="$root/common/twice.cpp"
printf 'void A(int day, Money& total, Money monthly) {\n  if (day > 28) total += monthly;\n}\nvoid B(int day, Money& total, Money monthly) {\n  if (day > 28) total += monthly;\n}\n' >"$twice"
cat >"$root/scripts/mutate-equivalent" <<'END'
# judged
common/twice.cpp:5:bound:28>27@13
  was if (day > 28) total += monthly;
  why the second one only
common/twice.cpp:9:cmp:>>>=@11
  was if (day > 99) total += monthly;
  why a line that is gone
END
python3 "$helper" list "$root" common/twice.cpp | cut -f1,2 >"$work/twice"
python3 "$helper" judged "$root" <"$work/twice" >"$work/named"
[ "$(cat "$work/named")" = "common/twice.cpp:5:bound:28>27@13	the second one only" ] ||
  fail "judged named: $(cat "$work/named")"
python3 "$helper" judged-stale "$root" >"$work/stale"
[ "$(cat "$work/stale")" = "$(printf 'common/twice.cpp:9:cmp:>>>=@11\n  was if (day > 99) total += monthly;')" ] ||
  fail "stale entries: $(cat "$work/stale")"
# Moved by two lines: the alike line no longer on the entry's line is named by neither.
sed -i '1i // two lines above\n// moved' "$twice"
python3 "$helper" list "$root" common/twice.cpp | cut -f1,2 >"$work/twice"
python3 "$helper" judged "$root" <"$work/twice" >"$work/named"
[ -s "$work/named" ] && fail "judged an alike line after a move: $(cat "$work/named")"
grep -q '^common/twice.cpp:5:bound:28>27@13$' <(python3 "$helper" judged-stale "$root") ||
  fail "a moved entry of alike lines not named stale"
# A line without a like one is found wherever it moved.
sed -i '4,6d' "$twice"
printf 'common/twice.cpp:5:bound:28>27@13\n  was if (day > 28) total += monthly;\n  why the only one\n' >"$root/scripts/mutate-equivalent"
python3 "$helper" list "$root" common/twice.cpp | cut -f1,2 >"$work/twice"
python3 "$helper" judged "$root" <"$work/twice" >"$work/named"
[ "$(cat "$work/named")" = "common/twice.cpp:4:bound:28>27@13	the only one" ] || fail "judged after a move: $(cat "$work/named")"
[ -s <(python3 "$helper" judged-stale "$root") ] && fail "a moved entry named stale"
# An earlier run's slips named as the tree has them now: by their line's text on its new line; one
# whose line is gone is named on stderr only.
printf 'common/twice.cpp:7:bound:28>27@13\tif (day > 28) total += monthly;\ncommon/twice.cpp:9:cmp:>>>=@11\tif (day > 99) total += monthly;\n' |
  python3 "$helper" current "$root" >"$work/current" 2>"$work/gone"
[ "$(cat "$work/current")" = "common/twice.cpp:4:bound:28>27@13" ] || fail "current: $(cat "$work/current")"
grep -q 'twice.cpp:9:cmp:>>>=@11 is gone' "$work/gone" || fail "a gone slip not named: $(cat "$work/gone")"
rm "$twice" "$root/scripts/mutate-equivalent"

# The sync: a changed file copied with a new time, an unchanged one left, a removed one removed,
# the build folders of the copy kept.
copy="$work/copy"
python3 "$helper" sync "$root" "$copy" || fail "sync exited $?"
cmp -s "$root/common/money.cpp" "$copy/common/money.cpp" || fail "sync did not copy"
mkdir -p "$copy/build/x" && touch "$copy/build/x/keep"
touch -d '2000-01-01' "$copy/platform/db/schema.cpp"
echo '// changed' >>"$root/common/money.cpp"
touch -d '2000-01-01' "$root/common/money.cpp"
rm "$root/scripts/money-files"
python3 "$helper" sync "$root" "$copy"
cmp -s "$root/common/money.cpp" "$copy/common/money.cpp" || fail "sync did not copy a changed file"
[ "$(stat -c %Y "$copy/common/money.cpp")" -gt 946684800 ] || fail "a changed file kept the old time"
[ "$(stat -c %Y "$copy/platform/db/schema.cpp")" -le 946771200 ] || fail "an unchanged file was copied again"
[ -e "$copy/scripts/money-files" ] && fail "a removed file stayed"
[ -e "$copy/build/x/keep" ] || fail "the build folder was touched"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all checks passed"
