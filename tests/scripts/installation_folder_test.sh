#!/usr/bin/env bash
# The run scripts' choice of installation folder, with a temporary HOME: the same default folder on
# every run, a folder given on the command line or in LODGE_HOME instead. The second half runs the
# real run scripts in a copy of scripts/ whose install, build and programs are stand-ins that
# record the folder they were started on, so nothing is installed and no window opens.
# Usage: installation_folder_test.sh SCRIPTS_DIR
set -u
scripts="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# expect NAME ACTUAL WANTED
expect() {
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# choose PROGRAM [DIR]: the folder the helper chooses, in a fresh shell with HOME set to $work/home.
choose() {
  (cd "$work/cwd" && HOME="$work/home" bash -c 'source "$0"; lodge_installation_folder "$@"' \
    "$scripts/installation-folder" "$@")
}

mkdir -p "$work/home" "$work/cwd"
unset LODGE_HOME

# The default folder: made on the first call, the same on the second, its data kept.
first="$(choose lodgedesk)" || fail "first default choice exited $?"
expect "default folder" "$first" "$work/home/lodgedesk-installations/default"
[ -d "$first" ] || fail "default folder not made: $first"
echo data > "$first/fw.mdb"
second="$(choose lodgedesk)" || fail "second default choice exited $?"
expect "default folder again" "$second" "$first"
expect "data kept" "$(cat "$first/fw.mdb" 2>/dev/null)" "data"
expect "lodgehome's default" "$(choose lodgehome)" "$work/home/lodgehome-installations/default"
expect "an empty argument is no argument" "$(choose lodgedesk "")" "$first"

# A folder given wins over the default and over LODGE_HOME; a relative one is taken from the
# current directory and printed absolute; LODGE_HOME wins over the default.
expect "absolute argument" "$(choose lodgedesk "$work/my shop/数据")" "$work/my shop/数据"
[ -d "$work/my shop/数据" ] || fail "given folder not made"
expect "relative argument" "$(choose lodgedesk rel/dir)" "$work/cwd/rel/dir"
[ -d "$work/cwd/rel/dir" ] || fail "relative folder not made in the current directory"
expect "argument over LODGE_HOME" "$(LODGE_HOME="$work/env" choose lodgedesk "$work/arg")" "$work/arg"
expect "LODGE_HOME over the default" "$(LODGE_HOME="$work/env" choose lodgehome)" "$work/env"
# A folder named "-" is a folder in the current directory, not the previous directory.
expect "a folder named -" "$(choose lodgedesk -)" "$work/cwd/-"
[ -d "$work/cwd/-" ] || fail "folder - not made in the current directory"
# Nor is a relative folder looked up in CDPATH.
mkdir -p "$work/home/shop"
expect "CDPATH not followed" "$(CDPATH="$work/home" choose lodgedesk shop)" "$work/cwd/shop"

# A file in the way is refused, not used.
touch "$work/a-file"
if out="$(choose lodgedesk "$work/a-file" 2>&1)"; then
  fail "a file was accepted as installation folder: $out"
fi

# The run scripts themselves, twice without a folder and once with one.
repo="$work/repo"
mkdir -p "$repo/scripts"
cp "$scripts/run-lodgedesk" "$scripts/run-lodgehome" "$scripts/installation-folder" "$repo/scripts/"
printf '#!/usr/bin/env bash\n' > "$repo/scripts/install-deps"
# shellcheck disable=SC2016  # the stand-ins expand their own arguments when they run
printf '#!/usr/bin/env bash\necho "$@" > "$(dirname "$0")/../built"\n' > "$repo/scripts/build"
for p in lodgedesk lodgehome; do
  mkdir -p "$repo/build/$p"
  printf '#!/usr/bin/env bash\necho "$@" >> "%s"\n' "$work/started-$p" > "$repo/build/$p/$p"
  chmod +x "$repo/build/$p/$p"
done
run() {
  (cd "$work/cwd" && HOME="$work/home" bash "$repo/scripts/run-$1" "${@:2}") > "$work/out" 2>&1 ||
    { fail "run-$1 ${*:2} exited non-zero"; cat "$work/out"; }
}
for p in lodgedesk lodgehome; do
  rm -f "$work/started-$p"
  run "$p"
  run "$p"
  run "$p" given
  grep -qF "installation folder: $work/cwd/given" "$work/out" || fail "run-$p does not print its folder"
  run "$p" -
  default="$work/home/$p-installations/default"
  expect "run-$p started on" "$(cat "$work/started-$p" 2>/dev/null)" \
    "$(printf -- '--home %s\n--home %s\n--home %s\n--home %s' "$default" "$default" "$work/cwd/given" "$work/cwd/-")"
  expect "run-$p built" "$(cat "$repo/built" 2>/dev/null)" "--target $p"
done

[ $failures -eq 0 ] && echo "The run scripts choose their installation folders as expected."
exit $(( failures > 0 ))
