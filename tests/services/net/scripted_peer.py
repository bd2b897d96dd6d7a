#!/usr/bin/env python3
"""A scripted HTTP peer for the network tests.

Listens on 127.0.0.1 (an ephemeral port, printed as the first line of
standard output), accepts COUNT connections one after another, records the
exact bytes of each request in RECORD.<n> and answers from the scenario:

  ok              200 OK with a 5-byte body
  oklower         "200 ok" in lower case
  notfound        404 with a body
  nolength        200 with a body and no Content-Length
  huge            Content-Length: 99999999999
  negative        Content-Length: -5
  short           Content-Length: 100, then 10 bytes and close
  closeearly      closes before sending anything
  silence         sends nothing and keeps the connection open
  endless         a status line, then a header line that never ends
  streamheaders   a status line, then 8000-byte header lines without pause
  streamupdate    an update answer offering 1000 message lines, then
                  65000-byte lines without pause
  streamads       an update answer listing 1000 advertisements, then
                  65000-byte lines without pause
  reset           closes with a reset (SO_LINGER 0)
  body:FILE       200 with the bytes of FILE as the body
  files:DIR       200 with DIR/<last path component> as the body, 404 if absent

The peer ends by itself after its time limit, whatever happens.
"""
import os
import signal
import socket
import struct
import sys
import time


def read_request(conn):
    data = b""
    conn.settimeout(5)
    try:
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                return data
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(rest) < length:
            chunk = conn.recv(65536)
            if not chunk:
                break
            rest += chunk
            data += chunk
    except (socket.timeout, ConnectionError):
        pass
    return data


def answer(conn, scenario, request):
    def send(b):
        try:
            conn.sendall(b)
        except (BrokenPipeError, ConnectionError):
            pass

    if scenario == "ok":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello")
    elif scenario == "oklower":
        send(b"HTTP/1.1 200 ok\r\nContent-Length: 2\r\n\r\nhi")
    elif scenario == "fakeok":
        send(b"HTTP/1.1 500 Not 200 OK\r\nContent-Length: 2\r\n\r\nno")
    elif scenario == "bare200":
        send(b"HTTP/1.0 200\r\nContent-Length: 2\r\n\r\nhi")
    elif scenario == "noversion":
        send(b"XTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi")
    elif scenario == "code2000":
        send(b"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nhi")
    elif scenario == "notfound":
        send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")
    elif scenario == "nolength":
        send(b"HTTP/1.1 200 OK\r\n\r\nbody without length")
    elif scenario == "huge":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nxx")
    elif scenario == "negative":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nxx")
    elif scenario == "short":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
    elif scenario == "closeearly":
        pass
    elif scenario == "silence":
        time.sleep(20)
    elif scenario == "endless":
        send(b"HTTP/1.1 200 OK\r\nX-Endless: ")
        try:
            while True:
                conn.sendall(b"z" * 4096)
        except (BrokenPipeError, ConnectionError, OSError):
            pass
    elif scenario in ("streamheaders", "streamupdate", "streamads"):
        head = {
            "streamheaders": b"HTTP/1.1 200 OK\r\n",
            "streamupdate": b"HTTP/1.1 200 OK\r\n\r\nCheckDownloadableUpdate\r\ntrue\r\ni\r\n1000\r\n",
            "streamads": b"HTTP/1.1 200 OK\r\n\r\nCheckDownloadableUpdate\r\nfalse\r\ni\r\n1000\r\n",
        }[scenario]
        line = b"X-Stream: " + b"z" * 8000 + b"\r\n" if scenario == "streamheaders" else b"7" * 65000 + b"\r\n"
        try:
            conn.sendall(head)
            while True:
                conn.sendall(line)
        except (BrokenPipeError, ConnectionError, OSError):
            pass
    elif scenario == "reset":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    elif scenario.startswith("body:"):
        with open(scenario[5:], "rb") as f:
            body = f.read()
        send(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    elif scenario.startswith("files:"):
        folder = scenario[6:]
        line = request.split(b"\r\n", 1)[0].split(b" ")
        name = os.path.basename(line[1].decode("latin-1")) if len(line) > 1 else ""
        path = os.path.join(folder, name)
        if name and os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read()
            send(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        else:
            send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")


def main():
    scenario, record, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    signal.alarm(30)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    print(listener.getsockname()[1], flush=True)
    listener.settimeout(20)
    for n in range(count):
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            break
        request = read_request(conn)
        with open("%s.%d" % (record, n), "wb") as f:
            f.write(request)
        answer(conn, scenario, request)
        try:
            conn.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        conn.close()
    listener.close()


if __name__ == "__main__":
    main()
