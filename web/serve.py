#!/usr/bin/env python3
"""Serves a folder (the page by default) on 127.0.0.1 at a free port and prints the
address to open. Used by `./play.sh --web` and by the page's tests.

    serve.py [FOLDER] [--port N]
"""
import argparse
import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, format, *args):
        pass

    def end_headers(self):
        # Every load gets the page as built, never a cached older one.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=".")
    parser.add_argument("--port", type=int, default=0, help="0 (default): a free port")
    options = parser.parse_args()
    handler = functools.partial(QuietHandler, directory=options.folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler) as server:
        host, port = server.server_address[:2]
        print(f"mathgallery: the show is at http://{host}:{port}/ (Ctrl+C to stop serving)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
