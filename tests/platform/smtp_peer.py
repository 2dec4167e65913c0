"""An SMTP server on 127.0.0.1 for the mail tests: prints READY, then one JSON line per AUTH and per mail.

Usage: smtp_peer.py MODE PORT [CERT KEY]
  plain       no TLS, no AUTH
  starttls    STARTTLS required, AUTH after it
  smtps       TLS from the start, AUTH
  nostarttls  no STARTTLS, AUTH offered in the clear (a client must not use it)
  stall       accepts connections and never answers
"""
import asyncio
import base64
import email
import email.policy
import json
import socket
import ssl
import sys
import time

sys.stdout.reconfigure(encoding="utf-8")

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

LOGIN = b"alarm@line.test"
PASSWORD = b"s3cret-code"


def emit(record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def jpeg_size(data):
    """[width, height] from a JPEG's frame header, or None."""
    i = 2
    while data[:2] == b"\xff\xd8" and i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker, length = data[i + 1], int.from_bytes(data[i + 2:i + 4], "big")
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return [int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")]
        i += 2 + length
    return None


class Handler:
    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({"type": part.get_content_type(), "filename": part.get_filename(),
                          "text": payload.decode("utf-8", "replace") if part.get_content_maintype() == "text" else None,
                          "size": len(payload), "jpeg": payload[:3] == b"\xff\xd8\xff",
                          "jpeg_size": jpeg_size(payload)})
        emit({"mail": True, "from": envelope.mail_from, "to": envelope.rcpt_tos,
              "authenticated": bool(session.authenticated), "subject": str(message["subject"]),
              "sender": str(message["from"]), "recipient": str(message["to"]),
              "date": message["date"] is not None, "message_id": str(message["message-id"]),
              "header_names": [name.lower() for name in message.keys()], "parts": parts})
        return "250 OK"


MODE = sys.argv[1] if len(sys.argv) > 1 else ""


def authenticator(server, session, envelope, mechanism, auth_data):
    # an smtps listener speaks nothing but TLS
    emit({"auth": mechanism, "login": auth_data.login.decode(), "tls": MODE == "smtps" or session.ssl is not None})
    return AuthResult(success=auth_data.login == LOGIN and auth_data.password == PASSWORD)


def context(cert, key):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    return ctx


def stall(port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    emit({"ready": True})
    print("READY", flush=True)
    held = []
    deadline = time.time() + 120
    listener.settimeout(1)
    while time.time() < deadline:
        try:
            held.append(listener.accept()[0])
        except socket.timeout:
            pass


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "stall":
        stall(port)
        return
    kwargs = {"hostname": "127.0.0.1", "port": port, "authenticator": authenticator}
    if mode == "plain":
        kwargs.pop("authenticator")
    elif mode == "starttls":
        kwargs.update(tls_context=context(sys.argv[3], sys.argv[4]), require_starttls=True, auth_required=True)
    elif mode == "smtps":
        # aiosmtpd offers AUTH only after its own STARTTLS unless told the connection is safe
        kwargs.update(ssl_context=context(sys.argv[3], sys.argv[4]), auth_required=True, auth_require_tls=False)
    elif mode == "nostarttls":
        kwargs.update(auth_require_tls=False)
    controller = Controller(Handler(), **kwargs)
    controller.start()
    print("READY", flush=True)
    try:
        time.sleep(120)  # the test kills it long before
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
