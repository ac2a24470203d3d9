"""Reads a mail (raw bytes, file given as the only argument) with Python's email package and
prints what a mail program would show, as JSON, for the mail tests to compare."""
import base64
import json
import sys
from email import policy
from email.parser import BytesParser


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    msg = BytesParser(policy=policy.default).parsebytes(raw)
    lines = raw.split(b"\r\n")
    out = {
        "subject": str(msg["subject"]) if msg["subject"] is not None else None,
        "from": [str(a.addr_spec) for a in msg["from"].addresses] if msg["from"] else [],
        "sender": str(msg["sender"]) if msg["sender"] else None,
        "reply_to": [str(a.addr_spec) for a in msg["reply-to"].addresses] if msg["reply-to"] else [],
        "to": [str(a.addr_spec) for a in msg["to"].addresses] if msg["to"] else [],
        "cc": msg["cc"] is not None,
        "bcc": msg["bcc"] is not None,
        "disposition_notification_to": msg["disposition-notification-to"],
        "return_receipt_to": msg["return-receipt-to"],
        "date_ok": msg["date"] is not None and msg["date"].datetime is not None,
        "message_id": msg["message-id"],
        "mime_version": msg["mime-version"],
        "content_type": msg.get_content_type(),
        "header_names": [k.lower() for k in msg.keys()],
        "longest_line": max(len(l) for l in lines),
        "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
        "defects": [type(d).__name__ for p in msg.walk() for d in p.defects],
        "body": None,
        "body_charset": None,
        "body_cte": None,
        "attachments": [],
    }
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_filename() is None and part.get_content_type() == "text/plain" and out["body"] is None:
            out["body"] = part.get_content().replace("\r\n", "\n").split("\n")
            out["body_charset"] = part.get_content_charset()
            out["body_cte"] = part["content-transfer-encoding"]
        else:
            out["attachments"].append({
                "filename": part.get_filename(),
                "name": part.get_param("name"),
                "content_type": part.get_content_type(),
                "charset": part.get_param("charset"),
                "cte": part["content-transfer-encoding"],
                "disposition": part.get_content_disposition(),
                "data": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
            })
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
