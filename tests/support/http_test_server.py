#!/usr/bin/env python3
"""Local web services for the HTTP client tests, all on 127.0.0.1.

Starts a plain HTTP server, an HTTPS server with a certificate of the test's own authority, an
HTTPS server with a certificate nobody trusts, a listener that accepts connections but never
answers, and a forward proxy that answers requests itself. It also names a port on which nothing
listens. The chosen ports go to the ready file as name=port lines. The process ends by itself
after --lifetime seconds at the latest.

Besides fixed pages the servers offer: /large?bytes=N (N bytes, with a Content-Length, or chunked
with &chunked=1), /announced?bytes=N (a Content-Length of N, 16 bytes of the body, then nothing
more until the client goes), /trickle (a 200-byte body sent one byte every quarter second),
/downgrade?to=NAME
(a redirect to /landing/NAME on the plain HTTP server) and /visits?NAME (how often /landing/NAME
was asked for, on any of the servers).
"""
import argparse
import http.server
import os
import select
import socket
import socketserver
import ssl
import threading
import time
import urllib.parse

PAGES = {
    "/utf8": b'<html><head><meta charset="utf-8"></head><body>'
    + "连接成功".encode("utf-8") + b"</body></html>",
    "/gbk": b'<html><head><meta http-equiv="Content-Type" content="text/html; charset=gbk">'
    b"</head><body>" + "连接成功".encode("gbk") + b"</body></html>",
    "/zero": b"abc\x00def",
    "/target": b"arrived",
}


TRICKLE_BYTES = 200
TRICKLE_INTERVAL = 0.25


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    label = "ORIGIN"
    http_port = 0  # where /downgrade sends its visitors
    visits = {}
    visits_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def echo_text(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        lines = [self.label + " " + self.requestline]
        lines += ["%s: %s" % (name, value) for name, value in self.headers.items()]
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body

    def reply(self, code, body, extra=()):
        self.send_response(code)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_large(self, size, chunked):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"x" * 65536
        left = size
        try:
            while left > 0:
                piece = block[: min(left, len(block))]
                if chunked:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                else:
                    self.wfile.write(piece)
                left -= len(piece)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except OSError:
            self.close_connection = True  # the client gave up

    def send_announced(self, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        try:
            self.wfile.write(b"a" * 16)
            self.wfile.flush()
            # Until the client closes the connection (or gives up on it for good).
            select.select([self.connection], [], [], 600)
        except OSError:
            pass
        self.close_connection = True

    def send_trickle(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(TRICKLE_BYTES))
        self.end_headers()
        try:
            for _ in range(TRICKLE_BYTES):
                self.wfile.write(b"t")
                self.wfile.flush()
                time.sleep(TRICKLE_INTERVAL)
        except OSError:
            self.close_connection = True

    def handle_any(self):
        path, _, query = self.path.partition("?")
        echo = self.echo_text()
        params = urllib.parse.parse_qs(query)
        if self.label == "PROXY":
            self.reply(200, echo)
        elif path == "/echo":
            self.reply(200, echo)
        elif path == "/missing":
            self.reply(404, b"nothing here", [])
        elif path == "/cookies":
            self.reply(200, echo, [("Set-Cookie", "a=1; path=/"), ("Set-Cookie", "b=2")])
        elif path == "/deleted":
            self.reply(200, echo, [("Set-Cookie", "x=deleted; path=/")])
        elif path == "/redirect":
            self.reply(302, b"moved", [("Location", "/target")])
        elif path == "/large":
            self.send_large(int(params["bytes"][0]), "chunked" in params)
        elif path == "/announced":
            self.send_announced(int(params["bytes"][0]))
        elif path == "/trickle":
            self.send_trickle()
        elif path == "/downgrade":
            target = "http://127.0.0.1:%d/landing/%s" % (Handler.http_port, params["to"][0])
            self.reply(302, b"moved", [("Location", target)])
        elif path.startswith("/landing/"):
            with Handler.visits_lock:
                Handler.visits[path] = Handler.visits.get(path, 0) + 1
            self.reply(200, b"landed")
        elif path == "/visits":
            with Handler.visits_lock:
                count = Handler.visits.get("/landing/" + query, 0)
            self.reply(200, str(count).encode())
        elif path in PAGES:
            self.reply(200, PAGES[path])
        else:
            self.reply(404, b"unknown path")

    do_GET = do_POST = do_HEAD = do_PUT = do_OPTIONS = do_DELETE = handle_any


class ProxyHandler(Handler):
    """Answers plain requests itself; tunnels CONNECT to a port on 127.0.0.1 only. The request
    line and headers of the last CONNECT are shown at the path /last-connect."""

    label = "PROXY"
    last_connect = b""

    def handle_any(self):
        if self.path == "/last-connect":
            self.reply(200, ProxyHandler.last_connect)
        else:
            super().handle_any()

    do_GET = do_POST = do_HEAD = do_PUT = do_OPTIONS = do_DELETE = handle_any

    def do_CONNECT(self):
        ProxyHandler.last_connect = self.echo_text()
        host, _, port = self.path.rpartition(":")
        if host != "127.0.0.1":
            self.reply(403, b"loopback only")
            return
        upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        sockets = [self.connection, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], 30)
                if not readable:
                    break
                for source in readable:
                    data = source.recv(65536)
                    if not data:
                        return
                    (upstream if source is self.connection else self.connection).sendall(data)
        finally:
            upstream.close()
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def https_server(cert, key, address=("127.0.0.1", 0), handler=Handler, server_class=Server):
    server = server_class(address, handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--untrusted-cert", required=True)
    parser.add_argument("--untrusted-key", required=True)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()

    Handler.http_port = serve(Server(("127.0.0.1", 0), Handler))
    ports = {
        "http": Handler.http_port,
        "https": serve(https_server(args.cert, args.key)),
        "untrusted": serve(https_server(args.untrusted_cert, args.untrusted_key)),
        "proxy": serve(Server(("127.0.0.1", 0), ProxyHandler)),
    }
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)  # the kernel completes the connections; nobody ever reads them
    ports["silent"] = silent.getsockname()[1]
    closed = socket.socket()
    closed.bind(("127.0.0.1", 0))
    ports["closed"] = closed.getsockname()[1]
    closed.close()

    with open(args.ready_file + ".part", "w") as ready:
        ready.write("".join("%s=%d\n" % item for item in ports.items()))
    os.rename(args.ready_file + ".part", args.ready_file)
    time.sleep(args.lifetime)


if __name__ == "__main__":
    main()
