#!/usr/bin/env bash
# Checks what an installation puts down, against a build folder:
#   check-install.sh tree BUILD     cmake --install into a temporary prefix
#                                   gives exactly the expected files; the
#                                   desktop entry passes desktop-file-validate;
#                                   the icons are RGBA PNGs of their sizes
#   check-install.sh package BUILD  cpack -G DEB: dpkg-deb -I lists the
#                                   libraries' and the fonts' packages, and
#                                   dpkg -x gives the same tree as the install
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
need() { for t in "$@"; do command -v "$t" >/dev/null || skip "$t is not installed"; done; }

work="$(mktemp -d "${TMPDIR:-/tmp}/moxtii-install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# Every file and folder under a root, with its kind and, for files, mode.
listing() { (cd "$1" && find . -mindepth 1 \( -type d -printf 'd %p\n' \) -o \( -type f -printf 'f %m %p\n' \) -o -printf '? %p\n' | sort); }

case "$mode" in
tree)
  need desktop-file-validate
  expected="bin/moxtii
share/applications/moxtii.desktop
share/icons/hicolor/16x16/apps/moxtii.png
share/icons/hicolor/256x256/apps/moxtii.png
share/icons/hicolor/32x32/apps/moxtii.png
share/icons/hicolor/48x48/apps/moxtii.png
share/icons/hicolor/64x64/apps/moxtii.png
share/man/man1/moxtii.1
share/moxtii/moxtii.hlp"
  actual="$(cd "$prefix" && find . -type f -printf '%P\n' | sort)"
  [ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
  [ -x "$prefix/bin/moxtii" ] || fail "bin/moxtii is not executable"
  cmp -s "$prefix/share/moxtii/moxtii.hlp" "$build/moxtii.hlp" || fail "the installed help library is not the build's"
  desktop-file-validate "$prefix/share/applications/moxtii.desktop" || fail "desktop-file-validate"
  desktop="$prefix/share/applications/moxtii.desktop"
  for line in "Name=Moxt II" "Exec=moxtii %f" "Icon=moxtii" "Categories=Utility;"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
  done
  mime="$(sed -n 's/^MimeType=//p' "$desktop")"
  for type in text/plain application/octet-stream; do
    [[ ";$mime" == *";$type;"* ]] || fail "the desktop entry's MimeType lacks $type"
  done
  # PNG: the signature, then IHDR's width and height (4 bytes each, big
  # endian), bit depth 8 and colour type 6 (RGBA).
  for size in 16 32 48 64 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/moxtii.png"
    head="$(od -An -tx1 -N26 "$png" | tr -d ' \n')"
    want="$(printf '89504e470d0a1a0a0000000d49484452%08x%08x0806' "$size" "$size")"
    [ "$head" = "$want" ] || fail "$png is not a ${size}x${size} RGBA PNG ($head)"
  done
  # The manual page has the sections a user looks for.
  for section in NAME SYNOPSIS DESCRIPTION KEYS FILES ENVIRONMENT; do
    grep -qx "\.SH $section" "$prefix/share/man/man1/moxtii.1" || fail "the manual page lacks $section"
  done
  echo "install tree: $(echo "$actual" | wc -l) files as expected; desktop entry valid"
  ;;
package)
  need cpack dpkg-deb dpkg-shlibdeps
  (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
  debs=("$work"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
  deb="${debs[0]}"
  info="$(dpkg-deb -I "$deb")"
  depends="$(dpkg-deb -f "$deb" Depends)"
  echo "Depends: $depends"
  for pkg in libc6 libstdc++6 libfreetype6 libfontconfig1 libsdl2-2.0-0 libx11-6 fonts-dejavu-core fonts-terminus-otb; do
    [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]] || fail "Depends lacks $pkg:"$'\n'"$info"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = moxtii ] || fail "the package is not named moxtii"
  dpkg -x "$deb" "$work/extracted"
  [ -d "$work/extracted/usr" ] || fail "the package does not install under /usr"
  [ "$(ls -A "$work/extracted")" = usr ] || fail "the package puts files outside /usr: $(ls -A "$work/extracted")"
  if ! diff <(listing "$prefix") <(listing "$work/extracted/usr") >"$work/listing.diff"; then
    cat "$work/listing.diff"
    fail "the package's tree differs from the install's"
  fi
  diff -r "$prefix" "$work/extracted/usr" || fail "the package's files differ from the install's"
  echo "package $(basename "$deb"): same $(listing "$prefix" | wc -l) entries as the install"
  ;;
*)
  echo "usage: $0 tree|package BUILD" >&2
  exit 2
  ;;
esac
