"""FTP server for the tests: pyftpdlib on an ephemeral loopback port.

Usage: ftp_server.py CONFIG.json

Prints the chosen port on its first line of output, then serves until killed.
The configuration is a JSON object:

  accounts             list of {user, password, home, perm}; perm as pyftpdlib
                       spells it ("elradfmwMT" is everything)
  anonymous            optional {home, perm}: also accept anonymous logins
  silent               accept connections and never answer (not even the greeting)
  reply_delay_ms       hold every reply and every data-connection accept this
                       long, to stand in for a distant server's round trip
  idle_timeout         seconds of silence after which the server drops a
                       control connection ("421" and close)
  throttle_bytes_per_second
                       limit of each data connection, both directions
  stall_downloads      open the data connection of a download and never send
  no_rename_overwrite  refuse RNTO onto a name that exists, as some servers do
  disabled_commands    command words answered as unknown (e.g. ["MLSD"])
  command_log          file that receives every command line as it arrives,
                       one a line, the PASS argument masked
"""

import collections
import json
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def make_handler(config):
    delay = config.get("reply_delay_ms", 0) / 1000.0
    log_path = config.get("command_log")
    log_file = open(log_path, "a", encoding="utf-8", errors="replace") if log_path else None

    class DelayedPassiveDTP(PassiveDTP):
        def handle_accepted(self, sock, addr):
            if delay:
                self.ioloop.call_later(delay, PassiveDTP.handle_accepted, self, sock, addr)
            else:
                PassiveDTP.handle_accepted(self, sock, addr)

    throttle = config.get("throttle_bytes_per_second", 0)
    if throttle:
        class DataHandler(ThrottledDTPHandler):
            read_limit = throttle
            write_limit = throttle
    else:
        DataHandler = DTPHandler

    if config.get("stall_downloads"):
        class StalledDataHandler(DataHandler):
            def push_with_producer(self, producer):
                pass  # the client waits for bytes that never come
        data_handler = StalledDataHandler
    else:
        data_handler = DataHandler

    disabled = {word.upper() for word in config.get("disabled_commands", [])}

    class Handler(FTPHandler):
        dtp_handler = data_handler
        passive_dtp = DelayedPassiveDTP
        proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in disabled}
        use_sendfile = False

        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            # Output waiting out the reply delay, in order; flushed one item per timer.
            self._held = collections.deque()

        def handle(self):
            if config.get("silent"):
                return
            super().handle()

        def found_terminator(self):
            if config.get("silent"):
                self._in_buffer = []
                self._in_buffer_len = 0
                return
            super().found_terminator()

        def pre_process_command(self, line, cmd, arg):
            if log_file:
                shown = "PASS ******" if cmd == "PASS" else line
                log_file.write(shown + "\n")
                log_file.flush()
            super().pre_process_command(line, cmd, arg)

        def push(self, data):
            if not delay:
                super().push(data)
                return
            self._held.append(data)
            self.ioloop.call_later(delay, self._release_one)

        def _release_one(self):
            if not self._held or self._closed:
                return
            item = self._held.popleft()
            if item is None:
                FTPHandler.close_when_done(self)
            else:
                FTPHandler.push(self, item)

        def close_when_done(self):
            if self._held:
                self._held.append(None)
                self.ioloop.call_later(delay, self._release_one)
            else:
                super().close_when_done()

        def ftp_RNTO(self, path):
            if config.get("no_rename_overwrite") and self._rnfr and self.fs.lexists(path):
                self._rnfr = None
                self.respond("550 File exists.")
                return None
            return super().ftp_RNTO(path)

    if config.get("silent"):
        Handler.timeout = None
    elif config.get("idle_timeout"):
        Handler.timeout = config["idle_timeout"]

    authorizer = DummyAuthorizer()
    for account in config.get("accounts", []):
        authorizer.add_user(account["user"], account["password"], account["home"],
                            perm=account.get("perm", "elradfmwMT"))
    anonymous = config.get("anonymous")
    if anonymous:
        authorizer.add_anonymous(anonymous["home"], perm=anonymous.get("perm", "elr"))
    Handler.authorizer = authorizer
    Handler.banner = "Test server ready."
    Handler.auth_failed_timeout = 0.1  # a refused login answers at once
    return Handler


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    server = FTPServer(("127.0.0.1", 0), make_handler(config))
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
