#!/usr/bin/env python3
"""A debugger peer for scriptrun-debug: listens on a free loopback port before the program
starts, speaks the link's framing (LinkNumber headers, acknowledgements) and runs whole
sessions, one table row per case.

usage: peer.py [--slow] scriptrun-debug scriptrun write_module_image [case-name ...]

--slow runs the cases that wait out the link's full time-outs (hours) instead of the others.
"""
import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20  # seconds any one read of the peer waits


def number(n):
    digits = str(n).encode()
    return bytes([ord('A') + len(digits)]) + digits


def counted(text):
    """The request's counted text: digits of the length's length, the length, the text."""
    data = text.encode() if isinstance(text, str) else text
    n = str(len(data)).encode()
    return str(len(n)).encode() + n + data


def request_for(call, paths):
    body = b"".join(counted(p) for p in paths)
    n = str(len(paths)).encode()
    length = str(len(body)).encode()
    return b"P" + counted(call) + b"M" + str(len(n)).encode() + n + str(len(length)).encode() + length + body


class PeerClosed(Exception):
    pass


class Link:
    """One accepted connection: frames in both directions, each acknowledged."""

    def __init__(self, conn):
        self.conn = conn
        self.conn.settimeout(TIMEOUT)

    def recv_exactly(self, n):
        data = b""
        while len(data) < n:
            chunk = self.conn.recv(n - len(data))
            if not chunk:
                raise PeerClosed()
            data += chunk
        return data

    def read_number(self):
        head = self.recv_exactly(1)
        d = head[0] - ord('A')
        return int(self.recv_exactly(d))

    def recv_frame(self):
        n = self.read_number()
        payload = self.recv_exactly(n)
        self.conn.sendall(number(n))
        return payload

    def send_frame(self, payload, ack=True):
        self.conn.sendall(number(len(payload)) + payload)
        if ack:
            got = self.read_number()
            if got != len(payload):
                raise AssertionError("acknowledged %d for %d bytes" % (got, len(payload)))

    def send_raw(self, data):
        self.conn.sendall(data)


class Session:
    def __init__(self, programs, case):
        self.debug, self.plain, self.writer = programs
        self.case = case
        self.frames = []  # what the program sent after the scripted steps

    def image_text(self, source):
        with tempfile.TemporaryDirectory() as work:
            src = os.path.join(work, "m.js")
            out = os.path.join(work, "m.jo")
            with open(src, "w") as f:
                f.write(source)
            subprocess.run([self.writer, src, out], check=True)
            with open(out, "rb") as f:
                return base64.b64encode(f.read())

    def prepare(self, work, program, port):
        shutil.copy(program, os.path.join(work, os.path.basename(program)))
        os.makedirs(os.path.join(work, "mods"), exist_ok=True)
        config = ["MODULE_DIR=mods"]
        if port is not None:
            config.append("DEBUG_PORT=%d" % port)
        config += self.case.get("config", [])
        with open(os.path.join(work, "QOLT.config"), "w") as f:
            f.write("\n".join(config) + "\n")
        for path, text in self.case["modules"].items():
            full = os.path.join(work, "mods", path.replace("\\", "/"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        body = request_for(self.case.get("call", "main()"), self.case.get("paths", list(self.case["modules"])))
        body += self.case.get("records", b"")
        env = {"PATH": os.environ.get("PATH", ""), "TZ": "UTC", "REMOTE_ADDR": self.case.get("client", "127.0.0.1"),
               "CONTENT_LENGTH": str(len(body))}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return body, env

    def start(self, work, program, port):
        body, env = self.prepare(work, program, port)
        proc = subprocess.Popen(["./" + os.path.basename(program)], cwd=work, env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdin.write(body)
        proc.stdin.close()
        proc.stdin = None
        return proc

    def run_step(self, link, step):
        kind = step[0]
        if kind == "recv":
            got = link.recv_frame()
            if got != step[1]:
                raise AssertionError("received %r, expected %r" % (got, step[1]))
        elif kind == "recv_re":
            got = link.recv_frame()
            if not re.fullmatch(step[1], got, re.S):
                raise AssertionError("received %r, expected the pattern %r" % (got, step[1]))
        elif kind == "send":
            link.send_frame(step[1])
        elif kind == "send_image":
            link.send_frame(b"o" + self.image_text(step[1]))
        elif kind == "send_unacked":
            link.send_frame(step[1], ack=False)
        elif kind == "raw":
            link.send_raw(step[1])
        elif kind == "ack":  # acknowledge the next frame with this number instead
            n = link.read_number()
            link.recv_exactly(n)
            link.send_raw(number(step[1]))
        elif kind == "sleep":
            time.sleep(step[1])
        elif kind == "hold":  # keep the connection open, silent, until the program ends it
            try:
                link.conn.settimeout(step[1])
                link.recv_exactly(1 << 30)
            except (PeerClosed, OSError):
                pass
        elif kind == "close":
            link.conn.close()
        else:
            raise AssertionError("unknown step %r" % (step,))

    def drain(self, link):
        try:
            while True:
                self.frames.append(link.recv_frame())
        except (PeerClosed, OSError):
            pass

    def run(self):
        work = tempfile.mkdtemp(prefix="scriptrun-debugger.")
        try:
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            port = listener.getsockname()[1]
            if self.case.get("listen", True):
                listener.listen(1)
            else:
                listener.close()  # nobody listens on the port
            proc = self.start(work, self.debug, port)
            connected = False
            if self.case.get("listen", True):
                listener.settimeout(self.case.get("accept_wait", TIMEOUT))
                try:
                    conn, _ = listener.accept()
                    connected = True
                except socket.timeout:
                    conn = None
                listener.close()
                if connected:
                    link = Link(conn)
                    for step in self.case.get("session", []):
                        self.run_step(link, step)
                        if step[0] == "close":
                            break
                    else:
                        self.drain(link)
                    conn.close()
            out, err = proc.communicate(timeout=self.case.get("wait", TIMEOUT * 3))
            return self.check(connected, out, err, proc.returncode, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def plain_output(self):
        work = tempfile.mkdtemp(prefix="scriptrun-plain.")
        try:
            proc = self.start(work, self.plain, None)
            out, _ = proc.communicate(timeout=TIMEOUT)
            return out
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def check(self, connected, out, err, status, work):
        problems = []
        if connected != self.case.get("connects", True):
            problems.append("connected: %s" % connected)
        if status != 0:
            problems.append("exit code %d" % status)
        if err:
            problems.append("standard error: %r" % err[:2000])
        for text in self.case.get("stdout", []):
            if text not in out:
                problems.append("standard output lacks %r:\n%r" % (text, out))
        if "rest_re" in self.case and (len(self.frames) != len(self.case["rest_re"]) or not all(
                re.fullmatch(p, f, re.S) for p, f in zip(self.case["rest_re"], self.frames))):
            problems.append("frames after the session: %r, expected %r" % (self.frames, self.case["rest_re"]))
        if "rest" in self.case and self.frames != self.case["rest"]:
            problems.append("frames after the session: %r, expected %r" % (self.frames, self.case["rest"]))
        if self.case.get("same_as_plain"):
            plain = self.plain_output()
            if plain != out:
                problems.append("output differs from scriptrun's:\n%r\n%r" % (out, plain))
        return problems


def main():
    args = sys.argv[1:]
    slow = bool(args) and args[0] == "--slow"
    if slow:
        args = args[1:]
    programs = args[0:3]
    wanted = args[3:]
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from cases import CASES
    failed = 0
    for case in CASES:
        if wanted and case["name"] not in wanted:
            continue
        if case.get("slow", False) != slow:
            continue
        try:
            problems = Session(programs, case).run()
        except Exception as e:  # a step that did not go as scripted
            problems = ["%s: %s" % (type(e).__name__, e)]
        print("%s %s" % ("ok  " if not problems else "FAIL", case["name"]))
        for p in problems:
            print("    " + p)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
