#!/bin/sh
# A change of the ABI baseline comes with a CHANGELOG.md line: the commit that last changed
# abi/kelvorfuncs.abi or abi/kelvorfuncs-types.abi must also change CHANGELOG.md.
# Outside a git checkout (a source archive) there is no history to check.
set -eu
cd "$(dirname "$0")/.."
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "abi changelog: not a git checkout, nothing to check"
  exit 0
fi
commit=$(git log -1 --format=%H -- abi/kelvorfuncs.abi abi/kelvorfuncs-types.abi)
if [ -z "$commit" ]; then
  echo "abi changelog: the baseline is not committed yet"
  exit 0
fi
if git show --name-only --format= "$commit" | grep -qx CHANGELOG.md; then
  echo "abi changelog: commit $(git log -1 --format=%h "$commit") changes the baseline and CHANGELOG.md"
  exit 0
fi
echo "abi changelog: commit $(git log -1 --format='%h (%s)' "$commit") changes the ABI baseline" \
     "without a CHANGELOG.md line" >&2
exit 1
