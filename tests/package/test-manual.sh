#!/usr/bin/env bash
# The manual page renders without a single warning and documents every option and setting.
# Usage: test-manual.sh MANUAL_PAGE
set -euo pipefail
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "$warnings"; exit 1; }
[ -z "$warnings" ] || { echo "groff warns:"; echo "$warnings"; exit 1; }
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null || groff -man -Tutf8 "$page" | col -b)
for word in -R -O -U -N -D --reproducible --verify --delete --key-check --exclude= --include= --exclude-from= PATTERNS LSPENCRYPT_KEY_CHECK -Jcount -Xext1 -Cext1 -Aalg -H -- --help --version LSPENCRYPT_KEY LSPENCRYPT_KEY_FILE LSPENCRYPT_SBOX \
    _encrypted "EXIT STATUS" 255 "Summary:" "-X'lsp;mnl'"; do
  grep -qF -- "$word" <<<"$text" || { echo "the manual page does not mention $word"; exit 1; }
done
echo "manual page: no warnings"
