#!/usr/bin/env bash
# The page's server lets a browser keep what has not changed and never what has: a
# file asked for again with the version the browser holds is not sent again, and a
# file rewritten at once with other bytes of the same length is sent anew.
#   $1: the program (not used)   $2: the source folder
set -u
source=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without python3 -- python3

site="$work/site"
mkdir "$site"
echo first >"$site/index.html"
serve_site "$site"

# Prints the status, the entity tag and the body of `address` asked for with
# If-None-Match: `tag` (none when empty).
ask() {
  python3 - "$1" "$2" <<'PY'
import sys, urllib.error, urllib.request
request = urllib.request.Request(sys.argv[1])
if sys.argv[2]:
    request.add_header("If-None-Match", sys.argv[2])
try:
    response = urllib.request.urlopen(request)
except urllib.error.HTTPError as error:
    response = error
print(response.status, response.headers.get("ETag"), response.headers.get("Cache-Control"),
      response.read().decode().strip())
PY
}

read -r status tag caching body <<<"$(ask "$address" "")"
[ "$status $caching $body" = "200 no-cache first" ] && [ -n "$tag" ] ||
  fail "the first request got $status $tag $caching $body"
read -r status _ _ body <<<"$(ask "$address" "$tag")"
[ "$status" = 304 ] && [ -z "$body" ] || fail "the unchanged page was sent again: $status $body"
echo later >"$site/index.html" # the same length, within the same tick of the clock
read -r status new_tag _ body <<<"$(ask "$address" "$tag")"
[ "$status $body" = "200 later" ] && [ "$new_tag" != "$tag" ] ||
  fail "the changed page was not sent anew: $status $new_tag $body"
read -r status _ _ body <<<"$(ask "${address}none.js" "$tag")"
[ "$status" = 404 ] || fail "a missing file got $status $body"
echo "the server sends a file again only when it has changed"
