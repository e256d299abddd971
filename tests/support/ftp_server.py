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
  crash_on             list of {command, argument_contains, after_bytes}: the
                       server process ends at once, as a crash or a pulled
                       cable would, when a matching command arrives; with
                       after_bytes, once the data connection that command
                       opened has carried that many bytes
  store_limit_bytes    a full disk: every upload stops after this many bytes
                       with "552" and keeps what was written; 0 refuses each
                       upload at once
  replies              {WORD: text}: the command is answered with this raw
                       text (CR LF added) and not carried out, for malformed
                       or unexpected replies
  greeting             raw text sent in place of the "220" greeting
  tls                  {required, certfile, keyfile, implicit}: TLS with the
                       certificate in certfile (key in keyfile, or in certfile),
                       read anew for every connection so a test can replace it;
                       without certfile a self-signed one made at start.
                       Explicit (AUTH TLS) unless implicit (TLS from the first
                       byte, as ftps:// expects); required refuses plain logins
  hold_replies         list of {user, command, argument, occurrence, until}:
                       from the occurrence-th (default first) command of that
                       word (with exactly that argument, when given) that user
                       sends, every reply on that connection is held back, the
                       commands still carried out, until a command matching
                       until ({user, command, argument}) arrives on another
                       connection; each rule holds once

Faults around the files on a site (refuse, drop_after, endless_listing,
announce_size, short_store) are described with their block below.
"""

import collections
import io
import json
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import (BufferedIteratorProducer, DTPHandler, FileProducer, FTPHandler,
                                PassiveDTP, ThrottledDTPHandler)
from pyftpdlib.servers import FTPServer


def make_self_signed_certificate(folder):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(0)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    path = os.path.join(folder, "server.pem")
    with open(path, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    return path


# --- TLS: certificates from files, implicit TLS -------------------------------------------

def tls_base_classes():
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class TlsDataHandler(TLS_DTPHandler):
        # A client may begin the TLS handshake of a data connection before the command that
        # uses it; pyftpdlib 1.5.7 takes those early bytes for a closed connection.
        def readable(self):
            return self._ssl_accepting or super().readable()

    return TLS_FTPHandler, TlsDataHandler


def with_tls(handler, tls, folder):
    from OpenSSL import SSL
    certfile = tls.get("certfile") or make_self_signed_certificate(folder)
    keyfile = tls.get("keyfile") or certfile

    class TlsHandler(handler):
        tls_control_required = bool(tls.get("required"))
        tls_data_required = bool(tls.get("required"))

        @classmethod
        def get_ssl_context(cls):
            # Made for every connection: the certificate file may have changed since the last.
            context = SSL.Context(cls.ssl_protocol)
            context.use_certificate_chain_file(certfile)
            context.use_privatekey_file(keyfile)
            context.set_options(cls.ssl_options)
            return context

        def handle(self):
            if tls.get("implicit"):
                self.secure_connection(self.ssl_context)
            super().handle()

    return TlsHandler

# --- end of TLS ----------------------------------------------------------------------------


def crash_rule_for(rules, cmd, arg):
    for rule in rules:
        if rule["command"].upper() != cmd:
            continue
        if rule.get("argument_contains") and rule["argument_contains"] not in (arg or ""):
            continue
        return rule
    return None


# --- Held replies --------------------------------------------------------------------------
# Two clients made to overlap at a chosen step, without relying on timing: one client's
# replies wait until the other has sent a given command.

def command_matches(rule, user, cmd, arg):
    return ((not rule.get("user") or rule["user"] == user)
            and rule["command"].upper() == cmd
            and ("argument" not in rule or rule["argument"] == (arg or "")))


def with_held_replies(base, rules):
    states = [{"seen": 0, "holder": None} for _ in rules]

    class HoldingHandler(base):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self._held_replies = None  # output waiting for a release, in order

        def pre_process_command(self, line, cmd, arg):
            for rule, state in zip(rules, states):
                holder = state["holder"]
                if (holder is not None and holder is not self
                        and command_matches(rule["until"], self.username, cmd, arg)):
                    state["holder"] = None
                    holder.release_held_replies()
            for rule, state in zip(rules, states):
                if command_matches(rule, self.username, cmd, arg):
                    state["seen"] += 1
                    if state["seen"] == rule.get("occurrence", 1):
                        state["holder"] = self
                        self._held_replies = self._held_replies or []
            super().pre_process_command(line, cmd, arg)

        def push(self, data):
            if self._held_replies is not None:
                self._held_replies.append(data)
            else:
                super().push(data)

        def push_with_producer(self, producer):
            # A STAT listing between its two reply lines: held in order with them.
            if self._held_replies is not None:
                self._held_replies.append(producer)
            else:
                super().push_with_producer(producer)

        def close_when_done(self):
            if self._held_replies is not None:
                self._held_replies.append(None)
            else:
                super().close_when_done()

        def release_held_replies(self):
            held, self._held_replies = self._held_replies or [], None
            for item in held:
                if self._closed:
                    return
                if item is None:
                    self.close_when_done()
                elif hasattr(item, "more"):
                    self.push_with_producer(item)
                else:
                    self.push(item)

    return HoldingHandler


# --- Event loop ----------------------------------------------------------------------------

def event_loop_class():
    from pyftpdlib import ioloop

    class FreshDescriptorLoop(ioloop.IOLoop):
        # pyftpdlib 1.5.7 hands out one poll's events by descriptor number as it goes. With two
        # clients at once, one data connection can close and another be accepted under the same
        # number within one poll; the closed one's event then reaches the new one, which a data
        # connection takes for a hang-up and closes, so its transfer never starts. Events of a
        # descriptor registered after the poll are left for the next poll.
        def __init__(self):
            super().__init__()
            self._registered_since_poll = set()

        def register(self, fd, instance, events):
            super().register(fd, instance, events)
            self._registered_since_poll.add(fd)

        def poll(self, timeout):
            # None waits for the next event; 0, a delayed reply already due, must not wait at all
            # (pyftpdlib's own "timeout or -1" waits for an event that may never come).
            try:
                events = self._poller.poll(-1 if timeout is None else timeout)
            except InterruptedError:
                return
            self._registered_since_poll = set()
            for fd, event in events:
                inst = self.socket_map.get(fd)
                if inst is None or fd in self._registered_since_poll:
                    continue
                if event & self._ERROR and not event & self.READ:
                    inst.handle_close()
                else:
                    if event & self.READ and inst.readable():
                        ioloop._read(inst)
                    if event & self.WRITE and inst.writable():
                        ioloop._write(inst)

    return FreshDescriptorLoop

# --- end of event loop ---------------------------------------------------------------------


def make_handler(config, folder):
    delay = config.get("reply_delay_ms", 0) / 1000.0
    log_path = config.get("command_log")
    log_file = open(log_path, "a", encoding="utf-8", errors="replace") if log_path else None
    tls = config.get("tls")
    if tls:
        BaseHandler, BaseData = tls_base_classes()
    else:
        BaseHandler, BaseData = FTPHandler, DTPHandler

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
        DataHandler = BaseData

    crash_rules = config.get("crash_on", [])
    store_limit = config.get("store_limit_bytes")
    if crash_rules or store_limit is not None:
        class FaultyDataHandler(DataHandler):
            def _bytes_left(self):
                limit = self.cmd_channel.crash_after_bytes
                return None if limit is None else limit - self.get_transmitted_bytes()

            def send(self, data):
                left = self._bytes_left()
                if left is not None:
                    if left <= 0:
                        os._exit(1)
                    data = data[:left]  # what the client gets before the end
                result = super().send(data)
                self._crash_when_due()
                return result

            def recv(self, buffer_size):
                left = self._bytes_left()
                if left is not None:
                    buffer_size = max(1, min(buffer_size, left))
                return super().recv(buffer_size)

            def handle_read(self):
                super().handle_read()
                self._crash_when_due()
                if (store_limit and self.receive and not self._closed
                        and self.tot_bytes_received >= store_limit):
                    # The disk is full: what fitted stays, the rest is refused.
                    self.file_obj.flush()
                    self.file_obj.truncate(store_limit)
                    self._resp = ("552 Requested file action aborted. Exceeded storage allocation.",
                                  logging.getLogger().warning)
                    self.close()

            handle_read_event = handle_read  # as the base class binds it

            def _crash_when_due(self):
                left = self._bytes_left()
                if left is not None and left <= 0:
                    os._exit(1)
        DataHandler = FaultyDataHandler

    if config.get("stall_downloads"):
        class StalledDataHandler(DataHandler):
            def push_with_producer(self, producer):
                pass  # the client waits for bytes that never come
        data_handler = StalledDataHandler
    else:
        data_handler = DataHandler

    disabled = {word.upper() for word in config.get("disabled_commands", [])}
    replies = {word.upper(): text for word, text in config.get("replies", {}).items()}

    class Handler(BaseHandler):
        dtp_handler = data_handler
        passive_dtp = DelayedPassiveDTP
        proto_cmds = {k: v for k, v in BaseHandler.proto_cmds.items() if k not in disabled}
        use_sendfile = False

        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            # Output waiting out the reply delay, in order; flushed one item per timer.
            self._held = collections.deque()
            # Set by a crash rule with after_bytes for the transfer its command opens.
            self.crash_after_bytes = None

        def handle(self):
            if config.get("silent"):
                return
            if "greeting" in config:
                self.on_connect()
                self.push(config["greeting"] + "\r\n")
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
            rule = crash_rule_for(crash_rules, cmd, arg)
            self.crash_after_bytes = None
            if rule is not None:
                if rule.get("after_bytes") is None:
                    os._exit(1)
                self.crash_after_bytes = rule["after_bytes"]
            if cmd in replies:
                self.push(replies[cmd] + "\r\n")
                return
            if cmd == "STOR" and store_limit == 0:
                self.respond("552 Requested file action aborted. Exceeded storage allocation.")
                return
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
                BaseHandler.close_when_done(self)
            elif hasattr(item, "more"):
                BaseHandler.push_with_producer(self, item)
            else:
                BaseHandler.push(self, item)

        def push_with_producer(self, producer):
            # STAT sends a folder's listing this way, between two replies: held in order with them.
            if not delay:
                super().push_with_producer(producer)
                return
            self._held.append(producer)
            self.ioloop.call_later(delay, self._release_one)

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

    if config.get("hold_replies"):
        Handler = with_held_replies(Handler, config["hold_replies"])
    Handler = with_remote_file_faults(config, Handler)

    if config.get("silent"):
        Handler.timeout = None
    elif config.get("idle_timeout"):
        Handler.timeout = config["idle_timeout"]

    if tls:
        Handler = with_tls(Handler, tls, folder)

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


# --- Remote file faults -----------------------------------------------------------------------
# Options of the configuration for faults around the files on a site:
#
#   refuse            list of {command, argument, reply, after_command}: the command (with
#                     exactly this argument, when given) is answered with `reply` (by default
#                     "550 Refused by the test server.") and not carried out; with
#                     after_command, only once a command of that word has arrived before
#   drop_after        list of {command, argument}: the server process ends right after it has
#                     carried out the command (exactly this argument, when given), as a link
#                     that drops at that moment would end the session; a STOR has by then
#                     emptied its target
#   endless_listing   {folder}: MLSD and LIST send entries without end (in that folder only,
#                     when given)
#   announce_size     {argument, cut_bytes}: RETR (of that file name only, when given) names
#                     the file's size in its 150 or 125 reply and sends cut_bytes fewer
#   short_store       {argument, keep_bytes, times}: after a STOR of that file name has ended
#                     with 226, only keep_bytes of it stay; the first `times` uploads (all when
#                     not given)

def with_remote_file_faults(config, Handler):
    refusals = config.get("refuse", [])
    drops = config.get("drop_after", [])
    endless = config.get("endless_listing")
    announce = config.get("announce_size")
    short_store = config.get("short_store")
    if not (refusals or drops or endless is not None or announce or short_store):
        return Handler
    seen = set()  # command words that have arrived, on any connection
    shortened = [0]

    def matches(rule, cmd, arg):
        return (rule["command"].upper() == cmd
                and ("argument" not in rule or rule["argument"] == (arg or "")))

    def names(rule, path):
        return rule.get("argument", os.path.basename(path)) == os.path.basename(path)

    def endless_entries(mlsd):
        number = 0
        while True:
            number += 1
            if mlsd:
                yield ("type=dir;size=0; folder%d\r\n" % number).encode()
            else:
                yield ("drwxr-xr-x 2 owner group 0 Jan 01 00:00 folder%d\r\n" % number).encode()

    class RemoteFileFaults(Handler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self._refusal = None
            self._announced = None

        def pre_process_command(self, line, cmd, arg):
            self._refusal = next((r for r in refusals if matches(r, cmd, arg)
                                  and (not r.get("after_command")
                                       or r["after_command"].upper() in seen)), None)
            seen.add(cmd)
            super().pre_process_command(line, cmd, arg)
            self._refusal = None
            if any(matches(r, cmd, arg) for r in drops):
                os._exit(1)

        def process_command(self, cmd, *args, **kwargs):
            if self._refusal is not None:
                self.respond(self._refusal.get("reply", "550 Refused by the test server."))
                return
            super().process_command(cmd, *args, **kwargs)

        def _endless_here(self, path):
            folder = endless.get("folder") if endless is not None else None
            return endless is not None and (
                not folder or self.fs.fs2ftp(path).rstrip("/") == folder.rstrip("/"))

        def ftp_MLSD(self, path):
            if not self._endless_here(path):
                return super().ftp_MLSD(path)
            self.push_dtp_data(BufferedIteratorProducer(endless_entries(True)),
                               isproducer=True, cmd="MLSD")
            return path

        def ftp_LIST(self, path):
            if not self._endless_here(path):
                return super().ftp_LIST(path)
            self.push_dtp_data(BufferedIteratorProducer(endless_entries(False)),
                               isproducer=True, cmd="LIST")
            return path

        def ftp_RETR(self, file):
            if not announce or not names(announce, file):
                return super().ftp_RETR(file)
            try:
                with open(file, "rb") as f:
                    content = f.read()
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            data = io.BytesIO(content[:max(0, len(content) - announce.get("cut_bytes", 0))])
            data.name = file
            self._announced = len(content)
            try:
                self.push_dtp_data(FileProducer(data, self._current_type), isproducer=True,
                                   file=data, cmd="RETR")
            finally:
                self._announced = None
            return file

        def respond(self, resp, *args, **kwargs):
            if self._announced is not None and resp[:4] in ("150 ", "125 "):
                resp = "%sOpening BINARY mode data connection (%d bytes)." % (
                    resp[:4], self._announced)
            super().respond(resp, *args, **kwargs)

        def on_file_received(self, file):
            super().on_file_received(file)
            if not short_store or not names(short_store, file):
                return
            times = short_store.get("times")
            if times is not None and shortened[0] >= times:
                return
            shortened[0] += 1
            os.truncate(file, short_store.get("keep_bytes", 0))

    return RemoteFileFaults

# --- End of remote file faults ----------------------------------------------------------------


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    folder = os.path.dirname(os.path.abspath(sys.argv[1]))
    server = FTPServer(("127.0.0.1", 0), make_handler(config, folder), ioloop=event_loop_class()())
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
