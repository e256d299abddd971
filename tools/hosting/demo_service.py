#!/usr/bin/python3
"""Local stand-in for the hosting service: every FTP site the client and the updater use,
served by one pyftpdlib server on loopback, plus the hosting side's flag watcher.

    demo_service.py DEMO_FOLDER [--port N] [--emulator-delay S] [--reply-delay-ms MS]
                    [--clients-dir DIR] [--directory-password PW] [--download-password PW]
                    [--directory-version N]

DEMO_FOLDER is made afresh (a folder left by an earlier run is replaced; any other
non-empty folder is refused). It receives the sites, the demo release key, the client's
settings file Tollvex.conf and the logs; nothing is written anywhere else. The service
prints the port, one line per server with its access code, then "ready", and runs until
SIGTERM or SIGINT.
"""

import sys

sys.dont_write_bytecode = True  # keep the source folder clean when the emulator is imported

import argparse
import json
import logging
import os
import shutil
import signal
import string
import subprocess
from collections import deque

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from hosting_emulator import HostingEmulator  # noqa: E402

DATA = os.path.join(HERE, "demo_data")
MARKER = ".tollvex-demo"
DIRECTORY_VERSION = 1452
HOST = "127.0.0.1"

READ_ONLY = "elr"
FULL = "elradfmwMT"

# How the client measures each value: a fixed width, or the characters up to a terminator.
# (key text, value name, measure, anchor searched first or None)
PLAYER_KEYS = [
    ("series=", "series", " ", None),
    ("max_players=", "max_players", 2, None),
    ("password=", "access_password", "/", "auto_export_standings"),
    ("latency_limit_enabled=", "latency_enabled", 1, None),
    ("max_latency=", "max_latency", 3, None),
    ("rtg_LPI_on=", "lpi_on", 1, None),
    ("disable_chat_filter=", "chat_filter", 1, None),
    ("LapFormat=", "lap_format", 1, None),
    ("dateFormat=", "date_format", 1, None),
    ("admin_password=", "admin_password", " ", None),
    ("rtg_min_LPI=", "min_lpi", " ", None),
    ("rtg_RC_max=", "rc_max", " ", None),
    ("rtg_RC_min=", "rc_min", " ", None),
    ("rtg_RC_on=", "rc_on", 1, None),
    ("rtg_SS_max=", "ss_max", " ", None),
    ("rtg_SS_min=", "ss_min", " ", None),
    ("rtg_SS_on=", "ss_on", 1, None),
    ("rtg_ST_max=", "st_max", " ", None),
    ("rtg_ST_min=", "st_min", " ", None),
    ("rtg_ST_on=", "st_on", 1, None),
    ("rtg_SW_max=", "sw_max", " ", None),
    ("rtg_SW_min=", "sw_min", " ", None),
    ("rtg_SW_on=", "sw_on", 1, None),
    ("auto_leave_timeout=", "auto_leave_timeout", " ", None),
    ("server_name=", "server_name", " ", None),
    ("addr=", "addr", " ", None),
]
CORE_KEYS = [
    ("net_server_port=", "net_server_port", 5, None),
    ("to_sierra=", "to_sierra", 1, "[SERVER]"),
    ("open_server=", "open_server", 1, None),
    ("open_server_boss_idle_limit=", "boss_idle_limit", " ", None),
    ("open_server_disable_boss_commands=", "disable_boss_commands", 1, None),
    ("open_server_disable_cancel_weekend=", "disable_cancel_weekend", 1, None),
    ("open_server_practice_length_limit=", "practice_length_limit", " ", None),
    ("open_server_race_percent_limit=", "race_percent_limit", " ", None),
    ("open_server_restart_limit=", "restart_limit", " ", None),
]
# Keys that stand in the files more than once on purpose: "password=" also ends
# "admin_password=", and a LAN section before "[SERVER]" has its own "to_sierra=".
REPEATED_KEYS = {"password=", "to_sierra="}


class DemoError(Exception):
    pass


# --- the demo's files ---------------------------------------------------------------


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(crlf(text))


def template(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return string.Template(f.read())


def locate(text, key, measure, anchor=None, start=None):
    """The value the client reads behind `key`: the search starts at position 1 (or at the
    anchor), ignores letter case, and measures a width or runs to a terminator."""
    if start is None:
        begin = 1
        if anchor:
            begin = text.lower().find(anchor.lower(), 1)
            if begin < 0:
                return None
        found = text.lower().find(key.lower(), begin)
        if found < 0:
            return None
        start = found + len(key)
    if isinstance(measure, int):
        return text[start:start + measure], start
    end = text.find(measure, start)
    return text[start:end if end >= 0 else len(text)], start


def check_keys(text, keys, values, file_label):
    """Fails when a key of the demo's files would not give the client the intended value."""
    problems = []
    for key, name, measure, anchor in keys:
        if key not in REPEATED_KEYS and text.lower().count(key.lower()) != 1:
            problems.append("%s: %s is not there exactly once" % (file_label, key))
            continue
        found = locate(text, key, measure, anchor)
        want = values[name]
        if found is None or found[0] != want:
            problems.append("%s: %s reads %r, meant %r" % (file_label, key, found and found[0], want))
        if key == "password=" and found:
            boss_start = found[1] + len(found[0]) + 1
            boss = locate(text, None, " ", start=boss_start)[0]
            if boss != values["boss_password"]:
                problems.append("%s: the boss password reads %r, meant %r" % (file_label, boss,
                                                                             values["boss_password"]))
    return problems


def server_values(config, server):
    """The template values of one server: the defaults, the server's own, ${number} filled."""
    number = str(server["number"])
    values = {}
    for part in ("player", "core"):
        merged = dict(config["defaults"][part])
        merged.update(server.get(part, {}))
        values[part] = {k: string.Template(v).substitute(number=number) for k, v in merged.items()}
    return values


class Accounts:
    def __init__(self, authorizer):
        self.authorizer = authorizer
        self.listed = []

    def add(self, user, password, home, perm):
        os.makedirs(home, exist_ok=True)
        self.authorizer.add_user(user, password, home, perm=perm)
        self.listed.append((user, password, home))


def site_url(user, password, port):
    return "ftp://%s:%s@%s:%d/" % (user, password, HOST, port)


def build_server_sites(demo, config, server, port, accounts):
    """The control site, the game host and the local folder of one server; returns its
    directory record."""
    n = server["number"]
    values = server_values(config, server)
    sites = os.path.join(demo, "sites")

    control = os.path.join(sites, "control%d" % n)
    control_user, control_password = "control%d" % n, "flags%dkey" % n
    accounts.add(control_user, control_password, control, FULL)
    flag = {"closed": "wait%d.flg", "open": "open%d.flg"}[server["state"]] % n
    open(os.path.join(control, flag), "wb").close()
    if server.get("no_flag"):
        open(os.path.join(control, "no.flg"), "wb").close()

    host = os.path.join(sites, "host%d" % n)
    host_user, host_password = "host%d" % n, "game%dkey" % n
    accounts.add(host_user, host_password, host, FULL)
    core = template("core.ini.in").substitute(values["core"])
    player = template("player.ini.in").substitute(values["player"])
    problems = check_keys(crlf(core), CORE_KEYS, values["core"], "core.ini of QZ %d" % n)
    problems += check_keys(crlf(player), PLAYER_KEYS, values["player"], "player.ini of QZ %d" % n)
    if problems:
        raise DemoError("The demo templates do not load as meant:\n  " + "\n  ".join(problems))
    write_text(os.path.join(host, "core.ini"), core)
    for code in config["series"]:
        write_text(os.path.join(host, "series", code, "season.ini"),
                   template("series.ini.in").substitute(code=code))
    players = os.path.join(host, "players", "__brellick%d" % n)
    write_text(os.path.join(players, "player.ini"), "" if server.get("empty_player_ini") else player)
    write_text(os.path.join(players, "playerback.ini"), player)
    for name in ("invite.txt", "muzzle.txt"):
        with open(os.path.join(DATA, name), encoding="utf-8") as f:
            write_text(os.path.join(players, name), f.read())

    folder = os.path.join(demo, "servers", "qz%d" % n)
    write_text(os.path.join(folder, "notes.txt"),
               "Local folder of demo server QZ %d.\nResults and replays would be kept here.\n" % n)

    fields = [
        str(n),
        quote(server["access_code"]),
        quote(server["close_start"]),
        quote(server["open_server_flag"]),
        str(server["max_players_private"]),
        str(server["max_players_public"]),
        quote(site_url(control_user, control_password, port)),
        quote(site_url(host_user, host_password, port)),
        quote(folder),
    ]
    return ",".join(fields), control


def quote(text):
    if '"' in text:
        raise DemoError("A directory field cannot hold a double quote: %s" % text)
    return '"%s"' % text


# --- signing ------------------------------------------------------------------------

RELEASE_SCRIPT = os.path.normpath(os.path.join(HERE, "..", "release"))


def release_script(*args):
    result = subprocess.run([RELEASE_SCRIPT, *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise DemoError("tools/release %s failed: %s" % (args[0], result.stderr.strip()))
    return result.stdout


def make_key(demo):
    """Makes the demo's release key; returns its private file and its public half in base64."""
    key = os.path.join(demo, "demo_key.pem")
    public_key = release_script("new-key", key).strip()
    return key, public_key


def publish_signed(source, folder, name, key, version):
    """Puts a program onto a site with its release manifest and the manifest's signature."""
    release_script("sign", "--key", key, "--version", str(version), "--out", folder, "%s=%s" % (source, name))


def find_build(clients_dir, name, subfolder):
    for candidate in (os.path.join(clients_dir, subfolder, name), os.path.join(clients_dir, name)):
        if os.path.isfile(candidate):
            return candidate
    return None


# --- the FTP server -----------------------------------------------------------------


class DemoHandler(FTPHandler):
    """Sends every reply `reply_delay` seconds late, in order, to stand in for a slow link."""

    reply_delay = 0.0

    def push(self, s):
        if self.reply_delay <= 0:
            return super().push(s)
        if not hasattr(self, "_late_replies"):
            self._late_replies = deque()
            self._close_after_replies = False
        self._late_replies.append(s)
        self.ioloop.call_later(self.reply_delay, self._send_late_reply, _errback=self.handle_error)

    def _send_late_reply(self):
        if not self._late_replies:
            return
        data = self._late_replies.popleft()
        if self._closed:
            return
        super().push(data)
        if not self._late_replies and self._close_after_replies:
            super().close_when_done()

    def close_when_done(self):
        if getattr(self, "_late_replies", None):
            self._close_after_replies = True
        else:
            super().close_when_done()


def serve(server, stopping):
    """Runs the server's loop in short slices so that a signal ends it promptly."""
    next_timeout = 0.2
    while not stopping:
        soonest = server.ioloop.loop(timeout=next_timeout, blocking=False)
        # The poller reads a zero time-out as "wait for ever".
        next_timeout = 0.2 if soonest is None else min(0.2, max(0.001, soonest))


# --- putting it together ------------------------------------------------------------


def prepare_folder(demo):
    if os.path.exists(demo):
        if not os.path.isdir(demo):
            raise DemoError("%s is not a folder." % demo)
        if os.listdir(demo) and not os.path.exists(os.path.join(demo, MARKER)):
            raise DemoError("%s holds files that an earlier demo did not make; choose another folder." % demo)
        shutil.rmtree(demo)
    os.makedirs(demo)
    open(os.path.join(demo, MARKER), "wb").close()
    os.makedirs(os.path.join(demo, "scratch"), mode=0o700)


def write_config(demo, port, args, public_key):
    text = """; Settings of the Tollvex Client and updater for the local demo service.
; Made by tools/hosting/demo_service.py on every start; edits are lost.

[directory]
host = {host}
port = {port}
user = qzdata
password = {directory_password}

[download]
host = {host}
port = {port}
user = qzcustomer
password = {download_password}

[transfer]
timeout = 20
tls = off

[client]
command_wait = 10

[paths]
scratch = {scratch}
user_settings = {user_settings}

[update]
public_key = {public_key}
""".format(host=HOST, port=port, directory_password=args.directory_password,
           download_password=args.download_password, scratch=os.path.join(demo, "scratch"),
           user_settings=os.path.join(demo, "user-settings.ini"), public_key=public_key)
    path = os.path.join(demo, "Tollvex.conf")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def build_demo(demo, port, args, authorizer):
    """Writes every site into the demo folder and registers its account; returns the
    control folders and the servers in directory order."""
    with open(os.path.join(DATA, "servers.json"), encoding="utf-8") as f:
        config = json.load(f)
    accounts = Accounts(authorizer)
    sites = os.path.join(demo, "sites")

    directory_home = os.path.join(sites, "directory")
    accounts.add("qzdata", args.directory_password, directory_home, READ_ONLY)
    download_home = os.path.join(sites, "download")
    accounts.add("qzcustomer", args.download_password, download_home, READ_ONLY)

    records, controls = [], []
    for server in config["servers"]:
        record, control = build_server_sites(demo, config, server, port, accounts)
        records.append(record)
        controls.append(control)
    directory_folder = os.path.join(directory_home, "privateftp", "qzdata")
    write_text(os.path.join(directory_folder, "qzdata.txt"),
               "\n".join([config["directory_title"], str(args.directory_version)] + records) + "\n")
    download_folder = os.path.join(download_home, "privateftp", "qzcustomer")
    os.makedirs(download_folder, exist_ok=True)

    key, public_key = make_key(demo)
    published = []
    if args.clients_dir:
        for name, subfolder, folder, site_name in (
            ("Tollvex_Client", "client", download_folder, "Tollvex_Client.exe"),
            ("updater", "updater", directory_folder, "updater.exe"),
        ):
            source = find_build(args.clients_dir, name, subfolder)
            if source:
                # Released as the version the directory announces, as the service does.
                publish_signed(source, folder, site_name, key, args.directory_version)
                published.append(os.path.join(folder, site_name))
            else:
                print("note: no %s build in %s; its site holds no program" % (name, args.clients_dir),
                      file=sys.stderr, flush=True)
    config_path = write_config(demo, port, args, public_key)
    return config, controls, published, config_path


def parse_args(argv):
    default_clients = os.path.normpath(os.path.join(HERE, "..", "..", "build"))
    parser = argparse.ArgumentParser(description="Serves the local demo of the Tollvex hosting service.")
    parser.add_argument("demo", help="folder that receives everything the demo makes (made afresh)")
    parser.add_argument("--port", type=int, default=0, help="FTP port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--emulator-delay", type=float, default=3.0,
                        help="seconds before the hosting side answers a start or close request")
    parser.add_argument("--reply-delay-ms", type=float, default=0.0, help="delay of every FTP reply")
    parser.add_argument("--clients-dir", default=default_clients,
                        help="build folder whose Tollvex_Client and updater go onto the sites "
                             "(default: the build folder of this checkout)")
    parser.add_argument("--directory-password", default="pqw7mzn2tbx5hrc4vfy6dua")
    parser.add_argument("--download-password", default="mowlip")
    parser.add_argument("--directory-version", type=int, default=DIRECTORY_VERSION,
                        help="format version written into qzdata.txt (another value sends the "
                             "client down the update path)")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    demo = os.path.abspath(args.demo)
    stopping = []

    def on_signal(signum, frame):
        stopping.append(signum)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    try:
        prepare_folder(demo)
    except (OSError, DemoError) as e:
        print("demo_service: %s" % e, file=sys.stderr)
        return 1

    log = logging.getLogger("pyftpdlib")
    log.setLevel(logging.INFO)
    handler = logging.FileHandler(os.path.join(demo, "ftp.log"), encoding="utf-8")
    handler.setFormatter(logging.Formatter("%(asctime)s %(message)s"))
    log.addHandler(handler)

    authorizer = DummyAuthorizer()
    DemoHandler.authorizer = authorizer
    DemoHandler.reply_delay = args.reply_delay_ms / 1000.0
    DemoHandler.banner = "Tollvex demo hosting ready."
    try:
        server = FTPServer((HOST, args.port), DemoHandler)
    except OSError as e:
        print("demo_service: cannot listen on %s port %d: %s" % (HOST, args.port, e), file=sys.stderr)
        return 1
    port = server.socket.getsockname()[1]

    emulator = None
    try:
        config, controls, published, config_path = build_demo(demo, port, args, authorizer)
        emulator = HostingEmulator(controls, args.emulator_delay, os.path.join(demo, "emulator.log"))
        emulator.start()
        print("Tollvex demo hosting service in %s" % demo)
        print("settings file: %s" % config_path)
        print("port: %d" % port)
        for server_entry in config["servers"]:
            print("Server QZ %d  access code: %s" % (server_entry["number"], server_entry["access_code"]))
        print("ready", flush=True)
        serve(server, stopping)
    except (OSError, DemoError) as e:
        print("demo_service: %s" % e, file=sys.stderr)
        return 1
    finally:
        server.close_all()
        if emulator:
            emulator.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
