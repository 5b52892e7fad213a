"""A publisher host that serves the game's web page and answers its downloads with hostile bodies,
on a free loopback port, for the page's tests:

- the house-advert feed lists a picture sent as 1 MB of gzip that unpacks to 230 MB, and a video
  whose Content-Length says 10 GiB while a few bytes trickle;
- the more-games feed never ends (chunks until the reader goes, for at most a minute);
- the consent region is "outside", so no form waits for an answer.

Each hostile route records how its answer ended: "aborted" when the game closed the connection
before the body was all sent, "sent" when the host finished it."""
import http.server
import os
import threading
import time
import zlib

BOMB = "/hostile/bomb.png"
LIAR = "/hostile/liar.mp4"
ENDLESS = "/ad/68.json"
LONGEST_SECONDS = 60  # no hostile answer runs longer, whoever reads it


def _gzip_bomb(wire_bytes):
    packer = zlib.compressobj(1, zlib.DEFLATED, 31)
    zeros = bytes(1 << 20)
    parts, size = [], 0
    while size < wire_bytes:
        part = packer.compress(zeros)
        parts.append(part)
        size += len(part)
    parts.append(packer.flush())
    return b"".join(parts)


def _feed(origin):
    ads = [("menu_a", "com.skypaw.puzzlepaws", BOMB), ("video", "com.skypaw.rocketpup", LIAR)]
    lines = ['<?xml version="1.0" encoding="us-ascii"?>', "<adverts>",
             '  <container slotid="showingHouseAds"/>']
    for slot, store, path in ads:
        lines.append('  <ad updatetime="1" slotid="%s" adurl="%s" imgurl="%s%s" hd="true" x="" '
                     'y="" active="1"/>' % (slot, store, origin, path))
    return ("\n".join(lines + ["</adverts>", ""])).encode("ascii")


class HostileHost:
    def __init__(self, page_dir):
        self.page_dir = os.path.realpath(page_dir)
        self.bomb = _gzip_bomb(1 << 20)
        self.endings = {}
        self.lock = threading.Lock()
        host = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?", 1)[0]
                try:
                    if path == BOMB:
                        host._bomb(self)
                    elif path == LIAR:
                        host._liar(self)
                    elif path == ENDLESS:
                        host._endless(self)
                    elif path == "/ads/true":
                        host._send(self, 200, "text/xml", _feed(host.origin))
                    elif path == "/getconfig/pubvendors":
                        host._send(self, 200, "application/json",
                                   b'{"is_request_in_eea_or_unknown":false}')
                    else:
                        host._file(self, path)
                except (BrokenPipeError, ConnectionResetError):
                    pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def ending(self, path):
        with self.lock:
            return self.endings.get(path)

    def _end(self, path, how):
        with self.lock:
            self.endings[path] = how

    @staticmethod
    def _send(handler, status, kind, body, headers=()):
        handler.send_response(status)
        handler.send_header("Content-Type", kind)
        handler.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            handler.send_header(name, value)
        handler.end_headers()
        handler.wfile.write(body)

    def _file(self, handler, path):
        name = os.path.realpath(os.path.join(self.page_dir, path.lstrip("/") or "index.html"))
        if not name.startswith(self.page_dir + os.sep) or not os.path.isfile(name):
            self._send(handler, 404, "text/plain", b"not found\n")
            return
        kinds = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"}
        with open(name, "rb") as f:
            body = f.read()
        self._send(handler, 200, kinds.get(os.path.splitext(name)[1], "application/octet-stream"),
                   body)

    def _stream(self, handler, path, chunks):
        """Writes chunks until they end, the time bound passes, or the reader goes."""
        deadline = time.time() + LONGEST_SECONDS
        try:
            for chunk in chunks:
                if time.time() > deadline:
                    break
                handler.wfile.write(chunk)
                handler.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self._end(path, "aborted")
            raise
        self._end(path, "sent")
        handler.close_connection = True

    def _bomb(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "image/png")
        handler.send_header("Content-Encoding", "gzip")
        handler.send_header("Content-Length", str(len(self.bomb)))
        handler.end_headers()
        step = 16 << 10

        def chunks():
            # Paced, so the connection is still open when the reader has had enough.
            for i in range(0, len(self.bomb), step):
                yield self.bomb[i:i + step]
                time.sleep(0.02)
        self._stream(handler, BOMB, chunks())

    def _liar(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "video/mp4")
        handler.send_header("Content-Length", str(10 << 30))
        handler.end_headers()

        def trickle():
            while True:
                yield b"\0" * 512
                time.sleep(0.1)
        self._stream(handler, LIAR, trickle())

    def _endless(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/json")
        handler.send_header("Transfer-Encoding", "chunked")
        handler.end_headers()
        tile = (b'{"hd":true,"active":true,"defaultad":false,"updatetime":1,"x":0,"y":0,'
                b'"slotid":"moregames","adurl":"com.skypaw.catcafe","imgurl":"/none.png"},')
        block = tile * 256

        def chunks():
            yield b"%x\r\n%s\r\n" % (len(b'{"slots":['), b'{"slots":[')
            while True:
                yield b"%x\r\n%s\r\n" % (len(block), block)
                time.sleep(0.01)
        self._stream(handler, ENDLESS, chunks())
