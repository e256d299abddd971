#!/usr/bin/python3
"""Stand-in for the hosting side's flag watcher, for tests and the local demo.

It watches the folders of one or more control sites. Some time after a start request
("start<n>.flg", "start<n>d.flg", "start<n>n.flg") appears it renames the request to
"open<n>.flg"; after a close request ("close<n>.flg") to "wait<n>.flg". Every request it
sees is written to the log file as one line: "start 12", "start 12 d", "start 12 n" or
"close 12".

Command line:
    hosting_emulator.py --folder DIR [--folder DIR ...] [--delay SECONDS] [--log FILE]
prints "ready" once it watches, and ends on SIGTERM or SIGINT.
"""

import argparse
import os
import re
import signal
import sys
import threading
import time

REQUEST = re.compile(r"^(start|close)(-?\d+)([dn]?)\.flg$")


def parse_request(name):
    """Returns (word, number, variant) for a request flag name, else None."""
    match = REQUEST.match(name)
    if not match:
        return None
    word, number, variant = match.groups()
    if word == "close" and variant:
        return None
    return word, int(number), variant


def request_text(word, number, variant):
    return " ".join(part for part in (word, str(number), variant) if part)


def answer_name(word, number):
    return ("open" if word == "start" else "wait") + str(number) + ".flg"


class HostingEmulator:
    """Polls the folders on a thread of its own; start() and stop() may be called once."""

    def __init__(self, folders, delay=3.0, log_path=None, poll_interval=None):
        self.folders = [os.path.abspath(folder) for folder in folders]
        self.delay = max(0.0, float(delay))
        self.poll_interval = poll_interval if poll_interval is not None else min(0.1, max(0.01, self.delay / 4))
        self.log_path = log_path
        self.requests = []  # every request seen, as its log text
        self._pending = {}  # path -> (due time, word, number)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, name="hosting-emulator", daemon=True)
        self._log = None
        self._lock = threading.Lock()

    def start(self):
        if self.log_path:
            self._log = open(self.log_path, "a", encoding="utf-8")
        self.poll()
        self._thread.start()

    def stop(self):
        self._stop.set()
        if self._thread.is_alive():
            self._thread.join()
        if self._log:
            self._log.close()
            self._log = None

    def seen(self):
        with self._lock:
            return list(self.requests)

    def _run(self):
        while not self._stop.wait(self.poll_interval):
            self.poll()

    def poll(self):
        """One pass: notes new requests and answers those whose delay has passed."""
        now = time.monotonic()
        present = set()
        for folder in self.folders:
            try:
                names = os.listdir(folder)
            except OSError:
                continue
            for name in names:
                request = parse_request(name)
                if not request:
                    continue
                path = os.path.join(folder, name)
                present.add(path)
                if path not in self._pending:
                    word, number, variant = request
                    self._pending[path] = (now + self.delay, word, number)
                    self._record(request_text(word, number, variant))
        for path in list(self._pending):
            if path not in present:
                # The request was withdrawn before it was answered.
                del self._pending[path]
                continue
            due, word, number = self._pending[path]
            if now < due:
                continue
            del self._pending[path]
            try:
                os.replace(path, os.path.join(os.path.dirname(path), answer_name(word, number)))
            except FileNotFoundError:
                pass

    def _record(self, text):
        with self._lock:
            self.requests.append(text)
        if self._log:
            self._log.write(text + "\n")
            self._log.flush()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Answers start and close flag requests on control sites.")
    parser.add_argument("--folder", action="append", required=True, help="a control site's folder (repeatable)")
    parser.add_argument("--delay", type=float, default=3.0, help="seconds before a request is answered")
    parser.add_argument("--log", help="file that receives one line per request seen")
    args = parser.parse_args(argv)

    stopping = threading.Event()

    def on_signal(signum, frame):
        stopping.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    emulator = HostingEmulator(args.folder, args.delay, args.log)
    emulator.start()
    print("ready", flush=True)
    while not stopping.wait(0.2):
        pass
    emulator.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
