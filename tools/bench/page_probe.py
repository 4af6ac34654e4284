"""Scripts run in the program's own page, for the benches: what the page shows is read from its
document, not from pixels, so the benches run at any window size, font or machine speed.

WebKitGTK serves its remote inspector over HTTP on the address in WEBKIT_INSPECTOR_HTTP_SERVER;
the page's target is found on its listing and spoken to over a WebSocket, through the inspector's
Target domain. Only the standard library is used.
"""
import base64
import json
import os
import re
import socket
import struct
import urllib.request


def free_port():
    """A loopback port nobody listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebSocket:
    """The client side of a WebSocket: text frames only, enough for the inspector."""

    def __init__(self, port, path, timeout):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self._exact(1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError(f"the inspector refused the socket: {head[:200]!r}")

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("the inspector closed the socket")
            data += chunk
        return data

    def send(self, text):
        payload = text.encode()
        n = len(payload)
        if n < 126:
            head = bytes([0x81, 0x80 | n])
        elif n < 1 << 16:
            head = bytes([0x81, 0x80 | 126]) + struct.pack(">H", n)
        else:
            head = bytes([0x81, 0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            payload = self._exact(n)
            opcode = first & 0x0F
            if opcode == 8:
                raise ConnectionError("the inspector closed the socket")
            if opcode in (9, 10):
                continue
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


def page_socket(port):
    """The socket path of the first page listed by the inspector on `port`, or None yet."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=5) as answer:
            listing = answer.read().decode(errors="replace")
    except OSError:
        return None
    found = re.search(r"/socket/\d+/\d+/WebPage", listing)
    return found.group(0) if found else None


class Page:
    """The program's page, to run expressions in. A page loaded again (its web process ended)
    is a new target: the next evaluate follows it."""

    def __init__(self, port, path, timeout=30):
        self.socket = WebSocket(port, path, timeout)
        self.target = None
        self.ids = 0

    def _next(self):
        message = json.loads(self.socket.receive())
        if message.get("method") == "Target.targetCreated":
            self.target = message["params"]["targetInfo"]["targetId"]
        return message

    def evaluate(self, expression):
        """The JSON value of `expression` in the page."""
        while self.target is None:
            self._next()
        self.ids += 1
        inner = {"id": self.ids, "method": "Runtime.evaluate",
                 "params": {"expression": expression, "returnByValue": True}}
        self.socket.send(json.dumps({"id": self.ids, "method": "Target.sendMessageToTarget",
                                     "params": {"targetId": self.target, "message": json.dumps(inner)}}))
        while True:
            message = self._next()
            if message.get("method") != "Target.dispatchMessageFromTarget":
                continue
            answer = json.loads(message["params"]["message"])
            if answer.get("id") != self.ids:
                continue
            result = answer.get("result", {})
            if "error" in answer or result.get("wasThrown"):
                raise RuntimeError(f"the page threw on {expression[:80]!r}: {answer}")
            return result["result"].get("value")

    def close(self):
        self.socket.close()
