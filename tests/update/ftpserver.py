#!/usr/bin/python3
"""The test FTP server for the update tests: pyftpdlib on 127.0.0.1, a free port.

Prints "PORT <n>" once it listens and stops when its standard input ends. Every command
received is appended to the log as one JSON object per line ({"cmd": ..., "arg": ...}; the
password is never written). Options take away SIZE, REST or the extended data-connection
commands, cut a file short or make it longer while SIZE still reports its own length, and
turn on explicit TLS (AUTH TLS), required for the control and the data connections.
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--no-size", action="store_true")
    ap.add_argument("--no-rest", action="store_true")
    ap.add_argument("--no-extended", action="store_true", help="neither EPSV nor EPRT")
    ap.add_argument("--truncate", action="append", default=[], metavar="NAME=BYTES",
                    help="RETR of NAME sends only its first BYTES bytes")
    ap.add_argument("--grow", action="append", default=[], metavar="NAME=BYTES",
                    help="RETR of NAME sends BYTES more bytes after the file")
    ap.add_argument("--cert", help="PEM certificate: TLS required")
    ap.add_argument("--key", help="PEM key of the certificate")
    args = ap.parse_args()

    scratch = tempfile.mkdtemp(prefix="ftpcut-")
    cuts = {}
    for item in args.truncate:
        name, n = item.rsplit("=", 1)
        cuts[name] = ("cut", int(n))
    for item in args.grow:
        name, n = item.rsplit("=", 1)
        cuts[name] = ("grow", int(n))

    class CuttingFS(AbstractedFS):
        def open(self, filename, mode):
            name = os.path.basename(filename)
            if name in cuts and "r" in mode:
                how, n = cuts[name]
                with open(filename, "rb") as f:
                    data = f.read(n) if how == "cut" else f.read() + b"\0" * n
                changed = os.path.join(scratch, name)
                with open(changed, "wb") as f:
                    f.write(data)
                return open(changed, mode)
            return super().open(filename, mode)

    log = open(args.log, "a", buffering=1, encoding="utf-8")

    base = FTPHandler
    if args.cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        proto_cmds = base.proto_cmds.copy()
        use_sendfile = False

        def pre_process_command(self, line, cmd, arg):
            entry = {"cmd": cmd.upper()}
            if cmd.upper() != "PASS":
                entry["arg"] = arg
            log.write(json.dumps(entry) + "\n")
            return super().pre_process_command(line, cmd, arg)

    for cmd, off in (("SIZE", args.no_size), ("REST", args.no_rest),
                     ("EPSV", args.no_extended), ("EPRT", args.no_extended)):
        if off:
            Handler.proto_cmds.pop(cmd, None)

    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler

        class DTPHandler(TLS_DTPHandler):
            def readable(self):
                # libcurl starts TLS on a data connection before it sends the transfer command;
                # pyftpdlib would take those bytes on a channel not yet receiving for a close.
                return self._ssl_accepting or super().readable()

        Handler.dtp_handler = DTPHandler
        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = True
        Handler.tls_data_required = True

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    Handler.authorizer = authorizer
    Handler.abstracted_fs = CuttingFS
    Handler.permit_foreign_addresses = False

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        shutil.rmtree(scratch, ignore_errors=True)
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
