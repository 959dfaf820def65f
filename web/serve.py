#!/usr/bin/env python3
"""Serves a folder (the page by default) on 127.0.0.1 at a free port and prints the
address to open. Used by `./play.sh --web` and by the page's tests.

    serve.py [FOLDER] [--port N] [--lock FILE]

With --lock, what is served is a copy of FOLDER taken while holding FILE's lock (the
build's: web/build.sh holds it while it builds), so a build in progress is waited
for, and one that starts later does not change the page being served.
"""
import argparse
import contextlib
import fcntl
import functools
import hashlib
import http.server
import os
import shutil
import signal
import sys
import tempfile


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, format, *args):
        pass

    def send_head(self):
        # A file the browser holds already, unchanged, is not sent again: the browser
        # then also keeps what it made of it (the compiled WebAssembly module).
        self.tag = self.entity_tag()
        if self.tag is not None and self.tag in self.headers.get("If-None-Match", ""):
            self.send_response(http.HTTPStatus.NOT_MODIFIED)
            self.end_headers()
            return None
        return super().send_head()

    def entity_tag(self):
        """The version of the file asked for, from its contents (a build may rewrite a
        file within the clock's tick, at the same size), or None when there is none."""
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        try:
            with open(path, "rb") as file:
                return '"' + hashlib.file_digest(file, "blake2b").hexdigest()[:32] + '"'
        except OSError:
            return None

    def end_headers(self):
        # Every load asks whether a file has changed, so that it gets the page as
        # built, never a cached older one.
        self.send_header("Cache-Control", "no-cache")
        if getattr(self, "tag", None) is not None:
            self.send_header("ETag", self.tag)
        super().end_headers()


@contextlib.contextmanager
def finished_copy(folder, lock):
    """A copy of `folder` taken under `lock`'s shared lock, removed afterwards."""
    copy = tempfile.mkdtemp(prefix="mathgallery-page-")
    try:
        with open(lock, "a") as held:
            fcntl.flock(held, fcntl.LOCK_SH)
            shutil.copytree(folder, copy, dirs_exist_ok=True)
        yield copy
    finally:
        shutil.rmtree(copy, ignore_errors=True)


def serve(folder, port):
    handler = functools.partial(QuietHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        host, port = server.server_address[:2]
        print(f"mathgallery: the show is at http://{host}:{port}/ (Ctrl+C to stop serving)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=".")
    parser.add_argument("--port", type=int, default=0, help="0 (default): a free port")
    parser.add_argument("--lock", help="serve a copy of the folder taken under this lock file")
    options = parser.parse_args()
    # SIGTERM and a hangup end the server as Ctrl+C does, its copy removed.
    for ending in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, signal.default_int_handler)
    if options.lock is None:
        serve(options.folder, options.port)
        return 0
    try:
        with finished_copy(options.folder, options.lock) as copy:
            serve(copy, options.port)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
