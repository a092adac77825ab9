"""Usage: WebServer.py FOLDER CERTIFICATE [ANSWER...]

Serves on the loopback address until standard input closes; over TLS unless CERTIFICATE is empty. It writes
its port and each request into FOLDER. The n-th request gets the n-th answer, and later ones 200:

  a number  that status; a redirection points to /moved
  drop      reads half of the body and closes the connection
  stall     reads the body and stays silent until the client gives up

Each connection has a thread of its own, its TLS handshake included, which may take 10 seconds at most.
"""
import contextlib
import http.server
import itertools
import pathlib
import socketserver
import ssl
import sys
import threading

folder, certificate, answers = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
numbers = itertools.count()
HANDSHAKE_SECONDS = 10


def publish(name, data):
    partial = folder / f"{name}.partial"
    partial.write_bytes(data)
    partial.rename(folder / name)


class Handler(http.server.BaseHTTPRequestHandler):
    def serve(self):
        number = next(numbers)
        answer = answers[number] if number < len(answers) else "200"
        length = int(self.headers.get("Content-Length", 0))
        publish(f"{number}.head", f"{self.requestline}\n{self.headers}".encode())
        publish(f"{number}.body", self.rfile.read(length // 2 if answer == "drop" else length))

        with contextlib.suppress(OSError):
            if answer == "stall":
                self.rfile.read()
            elif answer != "drop":
                self.send_response(int(answer))
                self.send_header("Location", "/moved")
                self.send_header("Content-Length", 6)
                self.end_headers()
                self.wfile.write(b"Thanks")

    do_GET = do_POST = serve

    def log_message(self, *_):
        pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    # Room for a burst of clients that all connect at once, such as many forked processes.
    request_queue_size = 128

    def finish_request(self, request, client_address):
        # Here, on the connection's thread, a client that never finishes its handshake holds up no other.
        if not context:
            return super().finish_request(request, client_address)
        request.settimeout(HANDSHAKE_SECONDS)
        try:
            secured = context.wrap_socket(request, server_side=True)
        except OSError:
            return
        secured.settimeout(None)
        try:
            super().finish_request(secured, client_address)
        finally:
            self.shutdown_request(secured)


context = None
if certificate:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(f"{certificate}.pem", f"{certificate}.key")
server = Server(("127.0.0.1", 0), Handler)

threading.Thread(target=server.serve_forever, daemon=True).start()
publish("port", str(server.server_address[1]).encode())
sys.stdin.read()
