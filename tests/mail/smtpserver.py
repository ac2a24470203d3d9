#!/usr/bin/python3
"""A configurable SMTP server for the mail tests, built on aiosmtpd.

Listens on 127.0.0.1 on a free port, prints "PORT <n>" on its first output line once it
accepts connections, and runs until its standard input closes (so it never outlives the test
that started it). Every event worth asserting is appended to the --log file as one JSON object
per line (the log may be emptied between connections):
  {"event": "command", "name": "EHLO"}             each command line received (verb only)
  {"event": "auth", "mechanism": "PLAIN", "login": "u", "ok": true}
  {"event": "message", "from": "...", "to": [...], "data": "<base64 of the received content>",
   "reply": "250 2.0.0 Ok: queued as 5E0F1A2B3C"}    the reply to the final dot, as sent
"""

import argparse
import asyncio
import base64
import hashlib
import hmac
import json
import os
import secrets
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class EventLog:
    def __init__(self, path):
        self.path = path

    def write(self, **event):
        if not self.path:
            return
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(event) + "\n")


def parse_list(text):
    return [m.strip().upper() for m in (text or "").split(",") if m.strip()]


def parse_delays(text):
    """"GREETING=1.5,DOT=2" -> {"GREETING": 1.5, "DOT": 2.0}: seconds before the reply."""
    delays = {}
    for item in parse_list(text):
        name, _, seconds = item.partition("=")
        delays[name] = float(seconds)
    return delays


class Handler:
    """Envelope hooks, refusals and the login mechanisms that aiosmtpd lacks."""

    def __init__(self, opts, log):
        self.opts = opts
        self.log = log

    def credentials_ok(self, mechanism, login, password):
        ok = (mechanism not in self.opts.refuse_mechs and login == self.opts.user
              and password == self.opts.password)
        self.log.write(event="auth", mechanism=mechanism, login=login, ok=ok)
        return ok

    def authenticator(self, server, session, envelope, mechanism, auth_data):
        assert isinstance(auth_data, LoginPassword)
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        return AuthResult(success=self.credentials_ok(mechanism, login, password),
                          handled=False)

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if not self.opts.mechs:
            responses = [r for r in responses if not r[4:].upper().startswith("AUTH")]
        return responses

    async def handle_MAIL(self, server, session, envelope, address, options):
        await asyncio.sleep(self.opts.delay.get("MAIL", 0))
        if self.opts.refuse_mail:
            return "550 5.7.1 Sender refused"
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        await asyncio.sleep(self.opts.delay.get("RCPT", 0))
        if self.opts.refuse_rcpt:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        data = envelope.original_content or b""
        if self.opts.refuse_message:
            self.log.write(event="refused-message", size=len(data))
            return "554 5.6.0 Message refused"
        # The reply to the final dot, after the message is held: a queue id of its own for every
        # message, as a real server gives, unless a test asks for another reply.
        reply = self.opts.accept_reply or "250 2.0.0 Ok: queued as %s" % secrets.token_hex(5).upper()
        self.log.write(event="message", **{"from": envelope.mail_from}, to=envelope.rcpt_tos,
                       data=base64.b64encode(data).decode("ascii"), reply=reply)
        await asyncio.sleep(self.opts.delay.get("DOT", 0))
        return reply

    # Challenge-response mechanisms. aiosmtpd names them after the method: "__" becomes "-".

    async def _cram(self, server, mechanism, digest):
        challenge = "<%s.%d@%s>" % (secrets.token_hex(8), os.getpid(), server.hostname)
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        login, _, mac = answer.decode("utf-8", "replace").rpartition(" ")
        expected = hmac.new(self.opts.password.encode(), challenge.encode(), digest).hexdigest()
        ok = self.credentials_ok(mechanism, login, self.opts.password) and hmac.compare_digest(
            mac, expected)
        if not ok:
            self.log.write(event="auth-detail", mechanism=mechanism, reason="digest mismatch")
        return AuthResult(success=ok, handled=False)

    async def auth_CRAM__MD5(self, server, args):
        return await self._cram(server, "CRAM-MD5", hashlib.md5)

    async def auth_CRAM__SHA1(self, server, args):
        return await self._cram(server, "CRAM-SHA1", hashlib.sha1)

    # OTP and S/KEY: the server's challenge and the one answer it takes are given as options
    # (published test values), so the client's computation is checked against them.

    async def _one_time(self, server, args, mechanism, challenge, expected):
        login = ""
        if len(args) > 1:
            initial = base64.b64decode(args[1]) if args[1] != "=" else b""
            login = initial.split(b"\0")[-1].decode("utf-8", "replace")
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        self.log.write(event="auth-response", mechanism=mechanism,
                       response=answer.decode("utf-8", "replace"))
        ok = self.credentials_ok(mechanism, login, self.opts.password) and answer == expected.encode()
        return AuthResult(success=ok, handled=False)

    async def auth_OTP(self, server, args):
        return await self._one_time(server, args, "OTP", self.opts.otp_challenge,
                                    self.opts.otp_expect)

    async def auth_SKEY(self, server, args):
        return await self._one_time(server, args, "SKEY", self.opts.skey_challenge,
                                    self.opts.skey_expect)

    async def auth_DIGEST__MD5(self, server, args):
        realm = self.opts.realm
        nonce = base64.b64encode(secrets.token_bytes(12)).decode()
        challenge = ('realm="%s",nonce="%s",qop="auth",charset=utf-8,algorithm=md5-sess'
                     % (realm, nonce))
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        fields = parse_digest_fields(answer.decode("utf-8", "replace"))
        login = fields.get("username", "")
        uri = fields.get("digest-uri", "")

        def h(data):
            return hashlib.md5(data).digest()

        def hexh(data):
            return hashlib.md5(data).hexdigest()

        def response(a2_prefix):
            a1 = h(("%s:%s:%s" % (login, fields.get("realm", ""), self.opts.password)).encode())
            a1 += (":%s:%s" % (nonce, fields.get("cnonce", ""))).encode()
            if "authzid" in fields:
                a1 += (":" + fields["authzid"]).encode()
            a2 = ("%s:%s" % (a2_prefix, uri)).encode()
            kd = "%s:%s:%s:%s:%s:%s" % (hexh(a1), nonce, fields.get("nc", ""),
                                        fields.get("cnonce", ""), fields.get("qop", ""), hexh(a2))
            return hexh(kd.encode())

        expected_uri = "smtp/" + self.opts.digest_host
        valid = (fields.get("nonce") == nonce and fields.get("qop") == "auth"
                 and fields.get("realm", "") == realm and uri == expected_uri
                 and hmac.compare_digest(fields.get("response", ""),
                                         response("AUTHENTICATE")))
        ok = self.credentials_ok("DIGEST-MD5", login, self.opts.password) and valid
        if not ok:
            return AuthResult(success=False, handled=False)
        final = await server.challenge_auth("rspauth=" + response(""))
        if final is None or not isinstance(final, bytes):
            return AuthResult(success=False, handled=True)
        return AuthResult(success=True, handled=False,
                          auth_data=LoginPassword(login.encode(), b""))


def parse_digest_fields(text):
    """key=value and key="quoted value" pairs separated by commas."""
    fields = {}
    i = 0
    while i < len(text):
        while i < len(text) and text[i] in " ,":
            i += 1
        eq = text.find("=", i)
        if eq < 0:
            break
        key = text[i:eq].strip().lower()
        i = eq + 1
        if i < len(text) and text[i] == '"':
            i += 1
            value = []
            while i < len(text) and text[i] != '"':
                if text[i] == "\\" and i + 1 < len(text):
                    i += 1
                value.append(text[i])
                i += 1
            i += 1
            fields[key] = "".join(value)
        else:
            end = text.find(",", i)
            end = len(text) if end < 0 else end
            fields[key] = text[i:end].strip()
            i = end
    return fields


class Server(SMTP):
    """aiosmtpd's SMTP with logging of commands and the refusals a test may ask for."""

    def __init__(self, handler, opts, log, **kwargs):
        super().__init__(handler, **kwargs)
        self.opts = opts
        self.log = log
        self.greeted = False

    async def push(self, status):
        if not self.greeted:
            self.greeted = True
            await asyncio.sleep(self.opts.delay.get("GREETING", 0))
        await super().push(status)

    async def smtp_EHLO(self, hostname):
        self.log.write(event="command", name="EHLO")
        if self.opts.refuse_ehlo:
            await self.push("502 5.5.1 EHLO not implemented")
            return
        if "EHLO" in self.opts.hang:
            return
        await asyncio.sleep(self.opts.delay.get("EHLO", 0))
        await super().smtp_EHLO(hostname)

    async def smtp_HELO(self, hostname):
        self.log.write(event="command", name="HELO")
        await super().smtp_HELO(hostname)

    async def smtp_STARTTLS(self, arg):
        self.log.write(event="command", name="STARTTLS")
        if self.opts.refuse_starttls:
            await self.push("454 4.7.0 TLS not available due to temporary reason")
            return
        await super().smtp_STARTTLS(arg)

    async def smtp_AUTH(self, arg):
        self.log.write(event="command", name="AUTH", mechanism=(arg or "").split(" ")[0])
        await super().smtp_AUTH(arg)

    async def smtp_MAIL(self, arg):
        self.log.write(event="command", name="MAIL")
        await super().smtp_MAIL(arg)

    async def smtp_RCPT(self, arg):
        self.log.write(event="command", name="RCPT")
        await super().smtp_RCPT(arg)

    async def smtp_DATA(self, arg):
        self.log.write(event="command", name="DATA")
        if self.opts.refuse_data:
            await self.push("554 5.3.0 No data accepted")
            return
        await asyncio.sleep(self.opts.delay.get("DATA", 0))
        await super().smtp_DATA(arg)

    async def smtp_QUIT(self, arg):
        self.log.write(event="command", name="QUIT")
        await super().smtp_QUIT(arg)


def tls_context(opts):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(opts.cert, opts.key)
    if opts.tls_max == "1.2":
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2
    return ctx


def main():
    # aiosmtpd warns about its own deprecated attributes on every login; tests read the log.
    warnings.simplefilter("ignore")
    p = argparse.ArgumentParser()
    p.add_argument("--tls", choices=["plain", "starttls", "implicit"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--hostname", default="mail.test")
    p.add_argument("--tls-max", default="", help="highest TLS version offered, e.g. 1.2")
    p.add_argument("--mechs", default="PLAIN,LOGIN",
                   help="AUTH mechanisms offered, comma separated; empty: no AUTH line")
    p.add_argument("--auth-in-plain", action="store_true",
                   help="offer AUTH before TLS too")
    p.add_argument("--user", default="user")
    p.add_argument("--password", default="secret")
    p.add_argument("--realm", default="mail.test")
    p.add_argument("--digest-host", default="127.0.0.1",
                   help="host expected in the DIGEST-MD5 digest-uri")
    p.add_argument("--refuse-mechs", default="", help="mechanisms that always fail")
    p.add_argument("--otp-challenge", default="otp-md5 0 TeSt ext")
    p.add_argument("--otp-expect", default="word:INCH SEA ANNE LONG AHEM TOUR")
    p.add_argument("--skey-challenge", default="0 test")
    p.add_argument("--skey-expect", default="ROME MUG FRED SCAN LIVE LACE")
    p.add_argument("--refuse-ehlo", action="store_true")
    p.add_argument("--refuse-starttls", action="store_true")
    p.add_argument("--refuse-mail", action="store_true")
    p.add_argument("--refuse-rcpt", action="store_true")
    p.add_argument("--refuse-data", action="store_true")
    p.add_argument("--refuse-message", action="store_true")
    p.add_argument("--accept-reply", default="",
                   help="the reply to the final dot (lines separated by CR LF); empty: "
                        "250 with a queue id of its own for every message")
    p.add_argument("--hang", default="", help="commands never answered, comma separated")
    p.add_argument("--delay", default="",
                   help="seconds before a reply, e.g. GREETING=1.5,EHLO=1,MAIL=1,RCPT=1,DATA=1,"
                        "DOT=2 (DOT: the reply to the end of the message)")
    p.add_argument("--log", default="")
    p.add_argument("--config", default="",
                   help="JSON file of option overrides, read anew for every connection, so "
                        "one server can play several roles (all but --tls, --cert, --key)")
    base = p.parse_args()

    log = EventLog(base.log)
    builtin = {"PLAIN", "LOGIN"}
    custom = {"CRAM-MD5", "CRAM-SHA1", "DIGEST-MD5", "OTP", "SKEY"}
    starttls_ctx = tls_context(base) if base.tls == "starttls" else None
    implicit_ctx = tls_context(base) if base.tls == "implicit" else None

    def connection_options():
        opts = argparse.Namespace(**vars(base))
        if base.config and os.path.exists(base.config):
            with open(base.config, encoding="utf-8") as f:
                for key, value in json.load(f).items():
                    setattr(opts, key.replace("-", "_"), value)
        opts.mechs = parse_list(opts.mechs)
        opts.refuse_mechs = parse_list(opts.refuse_mechs)
        opts.hang = parse_list(opts.hang)
        opts.delay = parse_delays(opts.delay)
        return opts

    def factory():
        opts = connection_options()
        handler = Handler(opts, log)
        exclude = sorted((builtin | custom) - set(opts.mechs))
        return Server(handler, opts, log,
                      hostname=opts.hostname,
                      tls_context=starttls_ctx,
                      authenticator=handler.authenticator,
                      auth_exclude_mechanism=exclude,
                      # Implicit TLS is secure from the start; STARTTLS servers offer AUTH only
                      # after the handshake unless asked otherwise.
                      auth_require_tls=not (opts.tls == "implicit" or opts.auth_in_plain
                                            or opts.tls == "plain"),
                      decode_data=False)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(factory, "127.0.0.1", 0, ssl=implicit_ctx))
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)

    def wait_for_stdin_eof():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        finally:
            loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=wait_for_stdin_eof, daemon=True).start()
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
