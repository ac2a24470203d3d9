#!/usr/bin/python3
"""The test FTP server for the update tests: pyftpdlib on 127.0.0.1, a free port.

Prints "PORT <n>" once it listens and stops when its standard input ends. Every command
received is appended to the log as one JSON object per line ({"cmd": ..., "arg": ...}; the
password is never written). Options take away SIZE, REST or the extended data-connection
commands, and can cut a file short while SIZE still reports its full length.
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
    args = ap.parse_args()

    cuts = {}
    scratch = tempfile.mkdtemp(prefix="ftpcut-")
    for item in args.truncate:
        name, n = item.rsplit("=", 1)
        cuts[name] = int(n)

    class CuttingFS(AbstractedFS):
        def open(self, filename, mode):
            name = os.path.basename(filename)
            if name in cuts and "r" in mode:
                with open(filename, "rb") as f:
                    data = f.read(cuts[name])
                short = os.path.join(scratch, name)
                with open(short, "wb") as f:
                    f.write(data)
                return open(short, mode)
            return super().open(filename, mode)

    log = open(args.log, "a", buffering=1, encoding="utf-8")

    class Handler(FTPHandler):
        proto_cmds = FTPHandler.proto_cmds.copy()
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
