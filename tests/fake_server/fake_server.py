"""Recording fake HTTP server for tests (Python standard library only).

It listens on 127.0.0.1 on a free port, answers from a script of routes and records every
request it receives. Tests start one, script it, drive the program against it, then read
what arrived.

Running it
----------
    python3 fake_server.py [--script FILE]

prints exactly one line, {"port": N}, on standard output once it listens, then serves until
standard input reaches its end (so it dies with the test that holds the pipe) or it gets
SIGTERM/SIGINT. FILE holds {"routes": [ROUTE, ...]}, the starting script.

From Python: `with FakeServer(routes=[...]) as server:` then server.port, server.url,
server.script(routes), server.requests(), server.reset().

Control endpoint (on the same port; these requests are never recorded)
-----------------------------------------------------------------------
    PUT  /_fake/script     body {"routes": [ROUTE, ...]}: replaces the script
    GET  /_fake/requests   answers {"requests": [RECORD, ...]} in order of arrival
    POST /_fake/reset      forgets the records (the script stays)

ROUTE, every key optional; the first route that matches and is not used up answers
-----------------------------------------------------------------------------------
    "method": "POST"            match this method only
    "path": "/v1/me"            match this path (without the query) only
    "times": 1                  answer this many requests, then the route is used up
    "delay": 1.5                seconds to wait after reading the request, before answering
    "status": 200               status code (default 200)
    "headers": [[n, v], ...]    answer headers, sent in this order
    "body": "text"              answer body as UTF-8 text; or
    "body_base64": "..."        answer body as bytes
    "body_size": n              answer body of n filler bytes ("x"), made as it is sent
    "redirect": "http://..."    a Location header; status 302 unless "status" says otherwise
    "chunked": true             send the body with Transfer-Encoding: chunked
    "chunk_size": 4096          piece size of a chunked or paced body
    "chunk_delay": 0.1          seconds between body pieces
    "drop_after": n             announce the whole length, send n body bytes, then close
    "close": true               close the connection after the answer

A request that no route matches gets 404 with {"error":{"code":"no_route","message":...}}.

RECORD
------
    {"method", "target" (as sent), "path", "query" (text after "?", or null),
     "headers": [[name, value], ...] as received, in order,
     "body" (UTF-8, undecodable bytes as U+FFFD; only the first 1 MiB is kept),
     "body_length", "body_sha256", "body_truncated",
     "connection" (1 for the first TCP connection, 2 for the next, ...),
     "received_at" (seconds on the server's monotonic clock, when the request line arrived)}

Request bodies are read in pieces and hashed as they arrive, so large uploads never sit in
memory.
"""

import argparse
import base64
import hashlib
import http.server
import json
import signal
import socket
import sys
import threading
import time

RECORD_CAP = 1 << 20
CONTROL_PREFIX = "/_fake/"


class FakeServer:
    def __init__(self, routes=None):
        self._lock = threading.Lock()  # guards _routes, _uses, _records, _connections
        self._routes = list(routes or [])
        self._uses = [0] * len(self._routes)
        self._records = []
        self._connections = 0
        self._stopping = threading.Event()
        self._httpd = _Server(("127.0.0.1", 0), _handler_for(self))
        self.port = self._httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}"
        self._thread = None

    # --- life ---------------------------------------------------------------------------

    def start(self):
        self._thread = threading.Thread(target=self._httpd.serve_forever, args=(0.05,), daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._stopping.set()
        self._httpd.shutdown()
        self._httpd.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # --- script and records -------------------------------------------------------------

    def script(self, routes):
        with self._lock:
            self._routes = list(routes)
            self._uses = [0] * len(self._routes)

    def requests(self):
        with self._lock:
            return list(self._records)

    def reset(self):
        with self._lock:
            self._records.clear()

    def _next_connection(self):
        with self._lock:
            self._connections += 1
            return self._connections

    def _record(self, record):
        with self._lock:
            self._records.append(record)

    def _take_route(self, method, path):
        with self._lock:
            for i, route in enumerate(self._routes):
                if route.get("method") not in (None, method):
                    continue
                if route.get("path") not in (None, path):
                    continue
                times = route.get("times")
                if times is not None and self._uses[i] >= times:
                    continue
                self._uses[i] += 1
                return route
        return None

    def _sleep(self, seconds):
        """Waits unless the server stops first; true when it stops."""
        return self._stopping.wait(seconds) if seconds > 0 else self._stopping.is_set()


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def _handler_for(owner):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def setup(self):
            super().setup()
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.connection_number = owner._next_connection()

        def log_message(self, *args):
            pass

        def handle_one_request(self):
            self.received_at = None
            super().handle_one_request()

        def parse_request(self):
            self.received_at = time.monotonic()
            return super().parse_request()

        def __getattr__(self, name):
            # Every method name reaches the same handler.
            if name.startswith("do_"):
                return self._handle
            raise AttributeError(name)

        # --- requests -----------------------------------------------------------------

        def _handle(self):
            target = self.path
            path, _, query = target.partition("?")
            has_query = "?" in target
            digest, length, kept, truncated = self._read_body()
            if path.startswith(CONTROL_PREFIX):
                self._control(path[len(CONTROL_PREFIX):], kept)
                return
            owner._record({
                "method": self.command,
                "target": target,
                "path": path,
                "query": query if has_query else None,
                "headers": [[n, v] for n, v in self.headers.items()],
                "body": kept.decode("utf-8", errors="replace"),
                "body_length": length,
                "body_sha256": digest,
                "body_truncated": truncated,
                "connection": self.connection_number,
                "received_at": self.received_at,
            })
            route = owner._take_route(self.command, path)
            if route is None:
                body = json.dumps({"error": {"code": "no_route", "message": f"no route for {self.command} {path}"}})
                self._answer_simple(404, body.encode(), "application/json")
                return
            try:
                self._answer(route)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

        def _read_body(self):
            sha = hashlib.sha256()
            kept = bytearray()
            length = 0

            def take(piece):
                nonlocal length
                sha.update(piece)
                length += len(piece)
                if len(kept) < RECORD_CAP:
                    kept.extend(piece[: RECORD_CAP - len(kept)])

            if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
                while True:
                    size_line = self.rfile.readline(65537)
                    size = int(size_line.split(b";")[0].strip() or b"0", 16)
                    if size == 0:
                        while self.rfile.readline(65537) not in (b"\r\n", b"\n", b""):
                            pass
                        break
                    remaining = size
                    while remaining:
                        piece = self.rfile.read(min(remaining, 65536))
                        if not piece:
                            break
                        take(piece)
                        remaining -= len(piece)
                    self.rfile.readline(3)
            else:
                remaining = int(self.headers.get("Content-Length", "0") or "0")
                while remaining:
                    piece = self.rfile.read(min(remaining, 65536))
                    if not piece:
                        break
                    take(piece)
                    remaining -= len(piece)
            return sha.hexdigest(), length, bytes(kept), length > len(kept)

        # --- answers ------------------------------------------------------------------

        def _answer_simple(self, status, body, content_type):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def _answer(self, route):
            if owner._sleep(float(route.get("delay", 0))):
                self.close_connection = True
                return
            status = int(route.get("status", 302 if "redirect" in route else 200))
            if "body_base64" in route:
                body = base64.b64decode(route["body_base64"])
            elif "body_size" in route:
                body = None
            else:
                body = route.get("body", "").encode("utf-8")
            size = int(route["body_size"]) if body is None else len(body)
            chunked = bool(route.get("chunked"))
            drop_after = route.get("drop_after")

            self.send_response(status)
            if "redirect" in route:
                self.send_header("Location", route["redirect"])
            for name, value in route.get("headers", []):
                self.send_header(name, value)
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(size))
            if route.get("close"):
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()

            piece_size = int(route.get("chunk_size", 4096 if chunked or "chunk_delay" in route else 65536))
            pause = float(route.get("chunk_delay", 0))
            limit = size if drop_after is None else min(size, int(drop_after))
            sent = 0
            while sent < limit:
                n = min(piece_size, limit - sent)
                piece = body[sent:sent + n] if body is not None else b"x" * n
                if chunked:
                    self.wfile.write(b"%x\r\n%s\r\n" % (n, piece))
                else:
                    self.wfile.write(piece)
                sent += n
                if pause and sent < limit:
                    self.wfile.flush()
                    if owner._sleep(pause):
                        self.close_connection = True
                        return
            if drop_after is not None:
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
                return
            if chunked:
                self.wfile.write(b"0\r\n\r\n")

        # --- control ------------------------------------------------------------------

        def _control(self, what, body):
            if what == "script" and self.command == "PUT":
                owner.script(json.loads(body or b"{}").get("routes", []))
                answer = {"ok": True}
            elif what == "requests" and self.command == "GET":
                answer = {"requests": owner.requests()}
            elif what == "reset" and self.command == "POST":
                owner.reset()
                answer = {"ok": True}
            else:
                self._answer_simple(404, b'{"ok":false}', "application/json")
                return
            self._answer_simple(200, json.dumps(answer).encode(), "application/json")

    return Handler


def main():
    parser = argparse.ArgumentParser(description="Recording fake HTTP server for tests")
    parser.add_argument("--script", help="JSON file {\"routes\": [...]} to start with")
    args = parser.parse_args()
    routes = []
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            routes = json.load(f).get("routes", [])
    server = FakeServer(routes).start()
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())

    def watch_stdin():
        while sys.stdin.buffer.read(4096):
            pass
        done.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    print(json.dumps({"port": server.port}), flush=True)
    done.wait()
    server.stop()


if __name__ == "__main__":
    main()
