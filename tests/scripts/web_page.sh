#!/usr/bin/env bash
# The show in a web page, in a real browser: builds the page with emscripten, serves
# it on 127.0.0.1 and runs web/tests/page.test.mjs in headless chromium (through
# playwright-core from npm) against the native program: the same trace byte for
# byte, the snapshots on the canvas, the keys and a refused address, and the page as
# a phone and a desktop see it (captions, controls, chooser, copied link,
# accessibility). MATHGALLERY_PAGE_SHOTS=FOLDER keeps screenshots to look at.
#   $1: the program   $2: the source folder
# Skipped (77) where emscripten, chromium or node are missing, or playwright-core
# cannot be installed; in CI (CI=true) that fails instead, so a missing install
# step cannot hide behind a skip.
set -u
program=$(realpath "$1")
source=$(realpath "$2")

give_up() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $*"
    exit 1
  fi
  echo "skipped: $*"
  exit 77
}
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

missing=()
for tool in em++ node npm chromium python3 cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] ||
  give_up "missing ${missing[*]} (Debian: emscripten chromium nodejs npm python3; tools/setup.sh WEB_TEST_PACKAGES)"

# Beside the native build, so that each build folder has its own page.
build="$(dirname "$program")/web-page"
site=$(MATHGALLERY_JOBS="${MATHGALLERY_JOBS:-4}" "$source/web/build.sh" "$build/build") ||
  fail "the page did not build"

# The test and its one npm package, installed as the lock file says.
tests="$build/tests"
mkdir -p "$tests"
for file in package.json package-lock.json page.test.mjs; do
  cp "$source/web/tests/$file" "$tests/$file"
done
if ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.package-lock.json" 2>/dev/null ||
  [ ! -d "$tests/node_modules/playwright-core" ]; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error) ||
    give_up "npm could not install playwright-core"
fi

serve_site "$site"
echo "page at $address; files: $(cd "$site" && for f in *; do printf '%s %s B, ' "$f" "$(stat -c %s "$f")"; done)"

cd "$tests" &&
  MATHGALLERY_PAGE_URL="$address" MATHGALLERY_PROGRAM="$program" node --test page.test.mjs
