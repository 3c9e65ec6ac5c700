#!/usr/bin/env python3
"""A small HTTP server for the connection tests, on 127.0.0.1 only.

Usage: http_test_server.py LOG_DIR

Prints the port it listens on (an ephemeral one) as the first line of its
standard output, then serves until it is terminated. Every request it
receives, GET or POST, is written to LOG_DIR as one file "request-NNNNNN"
before it is answered: the raw request line, the header lines as received
and the body, each preceded by its length in bytes on a line of its own.

Answers, chosen by the path without its query (leading "/" collapsed):
  /size/N          200 with a body of N bytes, "A" to "Z" over and over
  /redirect/CODE   CODE with "Location:" set to the query's "to" value,
                   or to the same path again when there is none
  /auth            401 asking for Basic authentication unless an
                   "Authorization" header came; then 200 "authorised"
  /status/CODE     CODE with the body "error page CODE"
  /delay/MS        200 "OK" after MS milliseconds
  /answer          the query's "status" (200 when none) with the query's
                   "body" as it stands ("" when none), e.g. a version text
                   or an HTML page
  anything else    200 with the body "OK"
"""

import http.server
import os
import sys
import threading
import time
import urllib.parse

LOG_DIR = sys.argv[1]
_lock = threading.Lock()
_count = 0


def _record(request_line, headers, body):
    global _count
    with _lock:
        _count += 1
        number = _count
    name = os.path.join(LOG_DIR, "request-%06d" % number)
    parts = [request_line, headers, body]
    data = b"".join(b"%d\n" % len(p) + p + b"\n" for p in parts)
    with open(name + ".tmp", "wb") as f:
        f.write(data)
    os.rename(name + ".tmp", name)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def _handle(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        header_text = "".join("%s: %s\r\n" % (k, v) for k, v in self.headers.items())
        _record(self.raw_requestline, header_text.encode("latin-1"), body)

        parsed = urllib.parse.urlsplit(self.path)
        path = "/" + parsed.path.lstrip("/")
        query = urllib.parse.parse_qs(parsed.query)
        segments = path.split("/")

        status, extra, answer = 200, [], b"OK"
        if len(segments) == 3 and segments[1] == "size":
            n = int(segments[2])
            answer = bytes(ord("A") + i % 26 for i in range(n))
        elif len(segments) == 3 and segments[1] == "redirect":
            status = int(segments[2])
            extra = [("Location", query.get("to", [self.path])[0])]
            answer = b"moved"
        elif path == "/auth":
            if self.headers.get("Authorization") is None:
                status = 401
                extra = [("WWW-Authenticate", 'Basic realm="test"')]
                answer = b"who are you"
            else:
                answer = b"authorised"
        elif len(segments) == 3 and segments[1] == "status":
            status = int(segments[2])
            answer = b"error page %d" % status
        elif path == "/answer":
            status = int(query.get("status", ["200"])[0])
            answer = query.get("body", [""])[0].encode("utf-8")
        elif len(segments) == 3 and segments[1] == "delay":
            time.sleep(int(segments[2]) / 1000.0)

        self.send_response(status)
        for key, value in extra:
            self.send_header(key, value)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    do_GET = _handle
    do_POST = _handle


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
