#!/usr/bin/env bash
# Checks what an installation puts down, against a build folder:
#   check-install.sh tree BUILD     cmake --install into a temporary prefix
#                                   gives exactly the expected files; the
#                                   desktop entry passes desktop-file-validate;
#                                   the icons are RGBA PNGs of their sizes;
#                                   the manual page renders without warnings,
#                                   man finds it, and it names the menu keys
#                                   and the profile as the sources define
#                                   them; the changelog's version
#                                   is the program's
#   check-install.sh package BUILD  cpack -G DEB: dpkg-deb -I lists the
#                                   libraries' and the fonts' packages, dpkg -x
#                                   gives the same tree as cmake --install
#                                   --strip, no file names the build's
#                                   folders, and lintian finds no error and no
#                                   warning
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
need() { for t in "$@"; do command -v "$t" >/dev/null || skip "$t is not installed"; done; }

# A strict umask: it must not reach the files' modes, nor any mode in the
# package. (The folders cmake --install makes follow it, as install -d's do.)
umask 077
work="$(mktemp -d "${TMPDIR:-/tmp}/moxtii-install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# A value of the build's cache: the project's version, its source folder.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
project_version() { cached CMAKE_PROJECT_VERSION; }

# Every file and folder under a root, with its kind and mode.
listing() { (cd "$1" && find . -mindepth 1 \( -type d -printf 'd %m %p\n' \) -o \( -type f -printf 'f %m %p\n' \) -o -printf '? %p\n' | sort); }

case "$mode" in
tree)
  need desktop-file-validate groff man dpkg-parsechangelog
  expected="bin/moxtii
share/applications/moxtii.desktop
share/doc/moxtii/changelog.gz
share/doc/moxtii/copyright
share/icons/hicolor/16x16/apps/moxtii.png
share/icons/hicolor/256x256/apps/moxtii.png
share/icons/hicolor/32x32/apps/moxtii.png
share/icons/hicolor/48x48/apps/moxtii.png
share/icons/hicolor/64x64/apps/moxtii.png
share/man/man1/moxtii.1.gz
share/moxtii/moxtii.hlp"
  actual="$(cd "$prefix" && find . -type f -printf '%P\n' | sort)"
  [ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
  [ -x "$prefix/bin/moxtii" ] || fail "bin/moxtii is not executable"
  # Files 644, the program 755, whatever the umask.
  modes="$(listing "$prefix" | sed -e '/^d \|^f 644 \|^f 755 \.\/bin\/moxtii$/d')"
  [ -z "$modes" ] || fail "installed with unusual modes:"$'\n'"$modes"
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
  # The manual page and the changelog are compressed without a name or a
  # time (gzip -n: the flags byte has no FNAME, MTIME is 0), so that a build
  # makes the same bytes every time.
  page="$prefix/share/man/man1/moxtii.1.gz"
  changelog="$prefix/share/doc/moxtii/changelog.gz"
  for gz in "$page" "$changelog"; do
    head="$(od -An -tx1 -N8 "$gz" | tr -d ' \n')"
    [ "$head" = 1f8b080000000000 ] || fail "$gz is not gzip -n ($head)"
  done
  # The manual page has the sections a user looks for, renders without a
  # warning, and man finds it beside the installed program.
  for section in NAME SYNOPSIS DESCRIPTION KEYS FILES ENVIRONMENT; do
    zcat "$page" | grep -qx "\.SH $section" || fail "the manual page lacks $section"
  done
  zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>"$work/groff.log" || fail "groff cannot render the manual page"
  [ ! -s "$work/groff.log" ] || fail "the manual page renders with warnings:"$'\n'"$(cat "$work/groff.log")"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.log" || fail "man -l $page"
  [ ! -s "$work/man.log" ] || fail "man -l warns:"$'\n'"$(cat "$work/man.log")"
  grep -q "moxtii - read-only file viewer" "$work/man.txt" || fail "man -l shows no NAME line:"$'\n'"$(head "$work/man.txt")"
  found="$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w moxtii)" || fail "man does not find moxtii beside $prefix/bin"
  [ "$found" = "$page" ] || fail "man finds $found instead of $page"
  # What the manual page says of the keys and the profile is what the
  # program does: each menu bar title with Alt and its underlined letter,
  # the profile's file, application name and keys.
  source="$(cached moxtii_SOURCE_DIR)"
  text="$(zcat "$page" | tr '\n' ' ')"
  says() { [[ "$text" == *"$1"* ]] || fail "the manual page does not say \"$1\" ($2)"; }
  titles="$(sed -n '/actionBarItems\[\] = {/,/^};/s/.*"\([^"]*\)".*/\1/p' "$source/app/Resources.cpp")"
  [ -n "$titles" ] || fail "no menu bar titles in app/Resources.cpp"
  while IFS= read -r title; do
    letter="${title#*~}"
    letter="${letter:0:1}"
    name="${title//\~/}"
    says "Alt+${letter^^} ${name%...}" "the menu bar title $title"
  done <<<"$titles"
  file="$(sed -n 's/.*kFileName = "\(.*\)";/\1/p' "$source/platform/profile/ProfileStore.h")"
  [ -n "$file" ] || fail "no profile file name in platform/profile/ProfileStore.h"
  says "~/.config/moxtii/$file" "the profile's file"
  says "\$XDG_CONFIG_HOME/moxtii/$file" "the profile's file"
  application="$(sed -n 's/.*kApplication\[\] = "\(.*\)";/\1/p' "$source/settings/Persistence.cpp")"
  says "application name \"$application\"" "the profile's application name"
  keys="$(sed -n 's/.*PrfWriteProfileData(HINI_USERPROFILE, kApplication, "\([^"]*\)".*/\1/p' "$source/settings/Persistence.cpp")"
  [ -n "$keys" ] || fail "no profile keys in settings/Persistence.cpp"
  for key in $keys; do
    says "$key" "the profile key $key"
  done
  # The copyright file is machine-readable; the changelog's newest entry is
  # the program's version.
  head -n1 "$prefix/share/doc/moxtii/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  version="$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)" || fail "the changelog does not parse"
  [ "$version" = "$(project_version)" ] || fail "the changelog's newest version is $version, the program's $(project_version)"
  echo "install tree: $(echo "$actual" | wc -l) files as expected; desktop entry valid"
  ;;
package)
  need cpack dpkg-deb dpkg-shlibdeps lintian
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
  [ "$(dpkg-deb -f "$deb" Version)" = "$(project_version)" ] || fail "the package's version is not $(project_version)"
  # The package holds what a stripped install under the usual umask puts
  # down, folders 755 too.
  rm -rf "$prefix"
  (umask 022 && cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log") ||
    { cat "$work/install.log"; fail "cmake --install --strip"; }
  dpkg -x "$deb" "$work/extracted"
  [ -d "$work/extracted/usr" ] || fail "the package does not install under /usr"
  [ "$(ls -A "$work/extracted")" = usr ] || fail "the package puts files outside /usr: $(ls -A "$work/extracted")"
  if ! diff <(listing "$prefix") <(listing "$work/extracted/usr") >"$work/listing.diff"; then
    cat "$work/listing.diff"
    fail "the package's tree differs from the install's"
  fi
  diff -r "$prefix" "$work/extracted/usr" || fail "the package's files differ from the install's"
  # Nothing in the package names the folders it was built from (the
  # sanitizers write source paths into their reports, so a sanitized
  # build's program is left out).
  sanitized="$(cached MOXTII_SANITIZE)"
  for folder in "$(cached moxtii_SOURCE_DIR)" "$build"; do
    while IFS= read -r file; do
      [ -n "$sanitized" ] && [ "$file" = "$work/extracted/usr/bin/moxtii" ] && continue
      case "$file" in
      *.gz) ! zcat "$file" | grep -qaF "$folder" ;;
      *) ! grep -qaF "$folder" "$file" ;;
      esac || fail "$file names the build's folder $folder"
    done < <(find "$work/extracted" -type f)
  done
  # lintian's errors and warnings fail the check, its informational tags
  # do not. Accepted, and only while the maintainer is the build's default
  # placeholder (MOXTII_PACKAGE_CONTACT): bogus-mail-host and
  # bogus-mail-host-in-debian-changelog, because the project has no public
  # mail address to put there. A package built with a real address must be
  # free of them as well.
  accepted=()
  if [ "$(dpkg-deb -f "$deb" Maintainer)" = "Moxt II developers <moxtii@localhost>" ]; then
    accepted=(bogus-mail-host bogus-mail-host-in-debian-changelog)
  fi
  lintian --fail-on none "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian did not run"; }
  tags="$(sed -n 's/^[EW]: moxtii[^:]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)"
  for tag in $tags; do
    [[ " ${accepted[*]} " == *" $tag "* ]] || fail "lintian:"$'\n'"$(cat "$work/lintian.log")"
  done
  echo "package $(basename "$deb"): same $(listing "$prefix" | wc -l) entries as the stripped install; lintian: $(echo ${tags:-nothing}) (accepted)"
  ;;
*)
  echo "usage: $0 tree|package BUILD" >&2
  exit 2
  ;;
esac
