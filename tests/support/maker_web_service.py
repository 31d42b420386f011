#!/usr/bin/env python3
"""Stands in for the maker's web service and a supernode's peer endpoint, on 127.0.0.1.

HTTPS (with a certificate of the test's own authority) on port 443 serves the server list at
/soft/n2n/server_list_mini and the published version at /soft/version/Vextral; plain HTTP on port
58888 serves the peer list at /edges?GROUP; plain HTTP on port 80 serves the test authority's
list of revoked certificates (--crl) at /test-authority.crl, which the web certificate names, for
clients that check revocation. Run it where the web host resolves to 127.0.0.1 (see
run_in_private_network.sh).

The test chooses each reply through files in the control folder, read at every request, for each
reply's name (server_list, version, edges):
  NAME.body    the body, sent as it is (missing: a good default reply)
  NAME.status  the HTTP status code (missing: 200)
  NAME.delay   seconds to wait before answering (a reply past the client's time limit)
and a file named "offline" makes both services drop every connection unanswered. Every request is
appended to requests.jsonl in the folder as one JSON object: service, method, path (with the
query), headers (a list of [name, value] in the order received) and cookie (the Cookie header or
null). When both services listen, the file "ready" appears in the folder.
"""
import argparse
import http.server
import json
import os
import threading
import time

from http_test_server import Server, https_server, serve

SERVER_LIST_PATH = "/soft/n2n/server_list_mini"
VERSION_PATH = "/soft/version/Vextral"
EDGES_PATH = "/edges"
CRL_PATH = "/test-authority.crl"


class ControlFolder:
    def __init__(self, path, defaults):
        self.path = path
        self.defaults = defaults
        self.lock = threading.Lock()

    def read(self, name, default=None):
        try:
            with open(os.path.join(self.path, name), "rb") as file:
                return file.read()
        except FileNotFoundError:
            return default

    def reply(self, name):
        body = self.read(name + ".body", self.defaults[name])
        status = int(self.read(name + ".status", b"200").strip() or b"200")
        delay = float(self.read(name + ".delay", b"0").strip() or b"0")
        return status, body, delay

    def offline(self):
        return os.path.exists(os.path.join(self.path, "offline"))

    def record(self, entry):
        line = json.dumps(entry, ensure_ascii=True) + "\n"
        with self.lock, open(os.path.join(self.path, "requests.jsonl"), "a") as log:
            log.write(line)


class MakerHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    control = None
    service = ""
    routes = {}

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self.control.record({
            "service": self.service,
            "method": self.command,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "cookie": self.headers.get("Cookie"),
        })
        name = self.routes.get(self.path.partition("?")[0])
        if name is None:
            status, body, delay = 404, b"<html><body>404 Not Found</body></html>", 0
        else:
            status, body, delay = self.control.reply(name)
        time.sleep(delay)
        try:
            self.send_response(status)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)
        except OSError:
            self.close_connection = True  # the client gave up waiting

    do_GET = do_POST = do_HEAD = do_PUT = do_OPTIONS = do_DELETE = handle_any


class MakerServer(Server):
    def verify_request(self, request, client_address):
        return not self.RequestHandlerClass.control.offline()


def handler_for(control, service, routes):
    return type(service + "Handler", (MakerHandler,),
                {"control": control, "service": service, "routes": routes})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--control-dir", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--web-host", required=True)
    parser.add_argument("--supernode-host", action="append", default=[])
    parser.add_argument("--https-port", type=int, default=443)
    parser.add_argument("--peer-port", type=int, default=58888)
    parser.add_argument("--crl", help="the authority's revocation list (DER)")
    parser.add_argument("--crl-port", type=int, default=80)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()

    servers = [{"server": host, "port": 7654 + i} for i, host in enumerate(args.supernode_host)]
    defaults = {
        "server_list": json.dumps(servers).encode(),
        "version": json.dumps([{"ver": "1.0", "url": "https://%s/download" % args.web_host,
                                "content": ""}]).encode(),
        "edges": b"[]",
    }
    if args.crl:
        with open(args.crl, "rb") as crl:
            defaults["crl"] = crl.read()
    control = ControlFolder(args.control_dir, defaults)

    web = https_server(args.cert, args.key, ("127.0.0.1", args.https_port),
                       handler_for(control, "web", {SERVER_LIST_PATH: "server_list",
                                                    VERSION_PATH: "version"}), MakerServer)
    peers = MakerServer(("127.0.0.1", args.peer_port),
                        handler_for(control, "peers", {EDGES_PATH: "edges"}))
    serve(web)
    serve(peers)
    if args.crl:
        serve(MakerServer(("127.0.0.1", args.crl_port), handler_for(control, "crl", {CRL_PATH: "crl"})))
    with open(os.path.join(args.control_dir, "ready"), "w") as ready:
        ready.write("%d %d\n" % (args.https_port, args.peer_port))
    time.sleep(args.lifetime)


if __name__ == "__main__":
    main()
