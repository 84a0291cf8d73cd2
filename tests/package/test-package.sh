#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a temporary root, runs the
# unpacked binary on a small tree and checks that every output decrypts to its source.
# Usage: test-package.sh BUILD_DIR DECRYPT_TOOL
set -euo pipefail
build=$1
decrypt=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/lspencrypt-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$work/package/lspencrypt_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; have: $(ls "$work/package")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libwxbase3.2 libgcrypt20; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "no long description"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" == *"lspencrypt project"* && "$maintainer" != *localhost* ]] || fail "Maintainer: $maintainer"

# Debian's own checks: no error and no warning. A sanitizer build is no package anyone ships.
if command -v lintian >/dev/null && ! grep -q '^LSPENCRYPT_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  findings=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
  [ -z "$findings" ] || fail "lintian: $findings"
fi

dpkg -x "$deb" "$work/root"
for file in usr/bin/lspencrypt usr/share/man/man1/lspencrypt.1.gz usr/share/doc/lspencrypt/README.md \
    usr/share/doc/lspencrypt/copyright usr/share/doc/lspencrypt/CHANGELOG.md usr/share/doc/lspencrypt/changelog.gz; do
  [ -f "$work/root/$file" ] || fail "package lacks /$file"
done

mkdir -p "$work/tree/sub"
printf '(defun c:a () (princ))\r\n' > "$work/tree/a.lsp"
head -c 70000 /dev/urandom > "$work/tree/sub/b.lsp"
: > "$work/tree/sub/empty.lsp"
find "$work/tree" -exec touch -d '1 hour ago' {} +
"$work/root/usr/bin/lspencrypt" -R "$work/tree" "$work/out" >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "run"; }
for name in a.lsp sub/b.lsp sub/empty.lsp; do
  "$decrypt" "$work/out/$name" "$work/plain" || fail "$name does not decrypt"
  cmp -s "$work/plain" "$work/tree/$name" || fail "$name decrypts to other bytes"
done
echo "package $(basename "$deb"): installs, runs, and its output decrypts"
