#!/usr/bin/env bash
# The installed program, run under Xvfb, from an install tree or a Debian package:
#   tree     cmake --install into a scratch prefix
#   package  cpack -G DEB, then dpkg -i into a scratch root (as root) or
#            unpacked there with dpkg-deb -x (as a user, whom dpkg refuses)
# Either way: both programs in games/, built with Debian's hardening flags,
# the files where a desktop looks for them, a valid desktop entry and
# AppStream entry, icons in every size, a compressed manual page for each
# program, the copyright and the changelog, one version everywhere, and the
# program started from / shows the start position with the data it finds
# beside itself. The package must pass lintian without an error or a
# warning, and without a hardening tag at any level.
# Usage: install_test.sh tree|package BUILD_DIR REPLAY WINDOW_CHECK DATA_DIR
set -euo pipefail
kind=$1 build=$2 replay=$3 check=$4 data=$5
hardened=${CHESS_HARDENED:-ON}  # whether the build took Debian's hardening flags
work=$(mktemp -d)
trap 'clean_up "${game:-}"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/share
source "$(dirname "$0")/window_lib.sh"

fail() { echo "$*"; exit 1; }

case $kind in
tree)
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" > "$work/install.log"
  ;;
package)
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log") ||
    { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/package/*.deb)
  lintian --fail-on error,warning --display-info --display-experimental --pedantic "$deb" > "$work/lintian.log" 2>&1 ||
    { grep -v '^running with root privileges' "$work/lintian.log"; fail "lintian finds fault with the package"; }
  [ "$hardened" = ON ] && { ! grep 'hardening-' "$work/lintian.log" || fail "lintian finds the programs unhardened"; }
  [ "$(dpkg-deb -f "$deb" Package)" = chess ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section: $(dpkg-deb -f "$deb" Section)"
  # Every file under /usr; every dependency one this Debian release has, at
  # a version it has.
  outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' || true)
  [ -z "$outside" ] || fail "files outside /usr: $outside"
  depends=$(dpkg-deb -f "$deb" Depends)
  for wanted in libsdl2-2.0-0 libadplug libc6 libstdc++6; do
    grep -q "$wanted" <<< "$depends" || fail "no dependency on $wanted: $depends"
  done
  while read -r name op version; do
    have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "no package $name in this system"
    [ -z "$op" ] || dpkg --compare-versions "$have" "$op" "$version" ||
      fail "$name is $have here, the package wants $op $version"
  done < <(tr ',' '\n' <<< "$depends" | sed 's/[()]//g; s/^ *//')
  # dpkg -i into a scratch root with an empty package database; dpkg
  # installs only for root, so a user unpacks the same files there.
  root=$work/root
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null -i "$deb" \
      > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
  else
    dpkg-deb -x "$deb" "$root" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
  fi
  prefix=$root/usr
  version=$(dpkg-deb -f "$deb" Version)
  ;;
*)
  echo "unknown kind $kind"; exit 2 ;;
esac

for file in games/chess games/chess-replay share/chess/chessdat.dat share/chess/chess.gif share/chess/ymchess.gif \
            share/chess/wsq.PIC share/chess/king21.tpc share/applications/chess.desktop \
            share/man/man6/chess.6.gz share/man/man6/chess-replay.6.gz \
            share/doc/chess/copyright share/doc/chess/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ ! -e "$prefix/share/chess/pictures.stamp" ] || fail "the build's stamp file is installed"
for program in chess chess-replay; do
  binary=$prefix/games/$program
  [ -x "$binary" ] || fail "games/$program cannot be run"
  # Debian's hardening: position-independent, relocations read-only and
  # bound at start, the stack protector and fortified functions (but in a
  # build that goes without, such as the sanitizers').
  [ "$hardened" = ON ] || continue
  readelf -hldW --dyn-syms "$binary" > "$work/elf.txt"
  grep -q 'Type: *DYN' "$work/elf.txt" || fail "$program is not position-independent"
  grep -q 'GNU_RELRO' "$work/elf.txt" || fail "$program has no read-only relocations (relro)"
  grep -q 'FLAGS.*NOW' "$work/elf.txt" || fail "$program binds its symbols lazily (no -z now)"
  grep -q '__stack_chk_fail' "$work/elf.txt" || fail "$program has no stack protector"
  grep -q '__[a-z_]*_chk@' "$work/elf.txt" || fail "$program calls no fortified function"
done

# The AppStream entry a software centre lists, with its desktop entry beside it.
metainfo=$prefix/share/metainfo/org.chess_for_two.chess.metainfo.xml
[ -f "$metainfo" ] || fail "not installed: share/metainfo/org.chess_for_two.chess.metainfo.xml"
appstreamcli validate-tree --pedantic --no-net "$prefix" > "$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli finds fault with the installed AppStream entry"; }

desktop-file-validate "$prefix/share/applications/chess.desktop"
grep -qx 'Exec=chess' "$prefix/share/applications/chess.desktop" || fail "the entry does not start chess"
grep -qx 'Icon=chess' "$prefix/share/applications/chess.desktop" || fail "the entry names another icon"
# Each icon a PNG file of its size: the signature, then width and height in the header.
for size in 16 22 24 32 48 64 128 192 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/chess.png
  [ -f "$icon" ] || fail "no icon of ${size}x${size}"
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  printf -v expected '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size"
  [ "$header" = "$expected" ] || fail "$icon is no ${size}x${size} PNG file: $header"
done
# The version: the package's (from the tree: the changelog's latest entry),
# the one both programs print and the manual pages name.
[ -n "${version:-}" ] || version=$(zcat "$prefix/share/doc/chess/changelog.gz" | sed -n '1s/^chess (\(.*\)) .*/\1/p')
[ -n "$version" ] || fail "the changelog names no version"
for program in chess chess-replay; do
  said=$("$prefix/games/$program" --version) || fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', the package is $version"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream entry names no release $version"
  page=$prefix/share/man/man6/$program.6.gz
  # Read whole into a file: grep -q ends a pipe early, which pipefail takes
  # for a failure.
  zcat "$page" > "$work/page.6" || fail "$page is no gzip file"
  grep -q "^\.TH [A-Z\\-]* 6 .*\"chess $version\"" "$work/page.6" || fail "$page names no version $version"
  ! grep -q '@' "$work/page.6" || fail "$page has unfilled fields"
  "$prefix/games/$program" --help > "$work/help.txt" || fail "$program --help failed"
  # Every option the program lists is in its manual page.
  sed 's/\\-/-/g' "$work/page.6" > "$work/page.txt"
  for option in $(grep -o -- '--[a-z-]*' "$work/help.txt" | sort -u); do
    grep -q -- "$option" "$work/page.txt" || fail "$page has no $option"
  done
done

# chess-replay started from anywhere finds the installed data and plays.
(cd / && printf 'left 6 4\nright 4 4\n' | "$prefix/games/chess-replay" - > "$work/replay.json" 2>/dev/null) ||
  fail "the installed chess-replay does not play: $(cat "$work/replay.json")"
grep -q '^    \[1, 0, 1, 0, 3, 0, 1, 0\],$' "$work/replay.json" || fail "the installed chess-replay moved no pawn"

headless_start "$replay" "$data"
cd /
"$prefix/games/chess" > "$work/chess.out" 2>&1 &
game=$!
wait_for_window
name=$(sed -n 's/^Name=//p' "$prefix/share/applications/chess.desktop")
[ "$(xdotool getwindowname "$window")" = "$name" ] ||
  fail "the window is named '$(xdotool getwindowname "$window")', the menu entry '$name'"
shows "$work/start.png" 0,0 6,4 7,7
