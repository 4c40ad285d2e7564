"""Hostile peers of the DV service: each gets a SOAP fault, a return code or a closed
connection, never a crash, a certificate, or a hang of the other clients; after (or while)
each one, another client is answered.
"""

import base64
import http.client
import os
import socket
import ssl
import subprocess
import threading
import unittest

import service_fixture

POLICY = "initial dv cn=terminal-01 ISTERM\n"
SOAP = "http://schemas.xmlsoap.org/soap/envelope/"


def envelope(call, head=""):
    return (f'<?xml version="1.0"?>{head}<S:Envelope xmlns:S="{SOAP}" xmlns:d="uri:EAC-PKI-DV-Protocol/1.1" '
            f'xmlns:b="uri:eacBT/1.1"><S:Body>{call}</S:Body></S:Envelope>').encode()


def request_certificate(request_bytes, message_id="", head="", certificate_text=None):
    text = certificate_text if certificate_text is not None else base64.b64encode(request_bytes).decode()
    message = f"<b:messageID>{message_id}</b:messageID>" if message_id else ""
    return envelope("<d:RequestCertificate><callbackIndicator>callback_not_possible</callbackIndicator>"
                    f"<messageID>{message}</messageID><responseURL/><certReq>{text}</certReq>"
                    "</d:RequestCertificate>", head)


def entity_expansion():
    entities = '<!DOCTYPE S:Envelope [<!ENTITY a "aaaaaaaaaa">'
    for level in range(1, 10):
        entities += f'<!ENTITY {chr(97 + level)} "' + f"&{chr(96 + level)};" * 10 + '">'
    return request_certificate(b"", certificate_text="&j;", head=entities + "]>")


def nested(depth):
    return envelope("<d:GetCACertificates><callbackIndicator>callback_not_possible</callbackIndicator>"
                    + "<x>" * depth + "</x>" * depth + "</d:GetCACertificates>")


class HostileInputTest(service_fixture.ServedTestCase):
    POLICY = POLICY

    @classmethod
    def make_clients(cls, x509):
        x509.client("terminal-01")
        x509.client("terminal-expired", expired=True)
        x509.client("terminal-unknown", authority=x509.other_ca)

    def context(self, client="terminal-01"):
        x = self.served.x509
        context = ssl.create_default_context(cafile=x.path(x.ca, "pem"))
        if client:
            context.load_cert_chain(x.path(client, "pem"), x.path(client, "key"))
        return context

    def post(self, body, client="terminal-01"):
        connection = http.client.HTTPSConnection("127.0.0.1", self.served.port, context=self.context(client))
        try:
            connection.request("POST", "/dv", body=body, headers={"Content-Type": "text/xml; charset=utf-8"})
            response = connection.getresponse()
            return response.status, response.read().decode(errors="replace")
        finally:
            connection.close()

    def assert_answered(self):
        """Another client is answered: GetCACertificates gives the chain."""
        status, text = self.post(envelope("<d:GetCACertificates><callbackIndicator>callback_not_possible"
                                          "</callbackIndicator><messageID/><responseURL/></d:GetCACertificates>"))
        self.assertEqual(status, 200)
        self.assertIn("returnCode>ok_cert_available<", text)

    def issued(self):
        listed = service_fixture.cli(["register", "list"], self.served.dv).stdout
        return [line.split()[0] for line in listed.splitlines()]

    def initial_request(self, mnemonic, serial):
        folder = self.served.new_terminal(f"initial-{mnemonic}-{serial}")
        return self.served.request(mnemonic, serial, f"{mnemonic}{serial}", folder)

    def test_hostile_messages_get_a_fault_or_a_code(self):
        before = self.issued()
        cases = [
            ("document type", request_certificate(b"", head='<!DOCTYPE x [<!ELEMENT x ANY>]>'), 500, "document type"),
            ("external entity", request_certificate(
                b"", certificate_text="&e;", head='<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>'),
             500, "document type"),
            ("entity expansion", entity_expansion(), 500, "document type"),
            ("oversized body", request_certificate(b"\x7f" * 300000), 413, ""),
            ("deep nesting", nested(200), 500, "deep"),
            ("bad base64", request_certificate(b"", certificate_text="fQ!!"), 200, "failure_syntax"),
            ("garbage", os.urandom(4096), 500, "soap:Client"),
            ("garbage request bytes", request_certificate(os.urandom(300)), 200, "failure_syntax"),
            ("holder outside policy", request_certificate(self.initial_request("ISOTHER", 1)), 200,
             "failure_request_not_accepted"),
        ]
        for name, body, status, answer in cases:
            with self.subTest(name):
                got, text = self.post(body)
                self.assertEqual(got, status, text)
                self.assertIn(answer, text)
                self.assertNotIn("certificateSeq", text)
                self.assert_answered()
        self.assertEqual(self.issued(), before)

    def test_replayed_message_issues_nothing(self):
        message = request_certificate(self.initial_request("ISTERM", 5), message_id="replay-5")
        first = self.post(message)
        self.assertIn("returnCode>ok_cert_available<", first[1])
        issued = self.issued()
        self.assertEqual(issued.count("DEISTERM5"), 1)
        replayed = self.post(message)
        self.assertIn("returnCode>failure_request_not_accepted<", replayed[1])
        # The same request in a new message: its holder reference was issued.
        again = self.post(message.replace(b"replay-5", b"replay-5-again"))
        self.assertIn("returnCode>failure_request_not_accepted<", again[1])
        self.assertEqual(self.issued(), issued)
        self.assert_answered()

    def test_clients_that_do_not_authenticate_are_refused_in_the_handshake(self):
        request = request_certificate(self.initial_request("ISTERM", 9))
        for name, client in (("no certificate", None), ("expired", "terminal-expired"),
                             ("unknown authority", "terminal-unknown")):
            with self.subTest(name):
                with self.assertRaises((ssl.SSLError, ConnectionError)):
                    self.post(request, client=client)
                self.assert_answered()
        self.assertNotIn("DEISTERM9", self.issued())

    def test_plain_bytes_instead_of_a_handshake(self):
        with socket.create_connection(("127.0.0.1", self.served.port)) as raw:
            try:
                raw.sendall(b"POST /dv HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd")
                raw.shutdown(socket.SHUT_WR)
                answer = raw.recv(4096)
            except OSError:
                # The service may drop the connection as soon as the bytes fail the handshake,
                # before this side is done writing or has shut its half.
                answer = b""
            self.assertNotIn(b"HTTP/1.1 200", answer)
        self.assert_answered()

    def begun_request(self, start):
        """A connection through the handshake that has sent the start of a request."""
        raw = socket.create_connection(("127.0.0.1", self.served.port))
        connection = self.context().wrap_socket(raw, server_hostname="127.0.0.1")
        connection.sendall(start)
        return connection

    def test_slow_and_many_clients_do_not_hold_up_another(self):
        held = []
        try:
            # Slow clients: through the handshake, then half a request line and nothing more.
            held += [self.begun_request(b"POST /dv HTTP/1.1\r\nContent-Le") for _ in range(16)]
            self.assert_answered()
            # Many connections at once that never begin their handshake.
            for _ in range(48):
                held.append(socket.create_connection(("127.0.0.1", self.served.port)))
            self.assert_answered()
        finally:
            for connection in held:
                connection.close()
        self.assertIsNone(self.served.process.poll())

    def test_clients_that_never_finish_a_request_lose_their_connection(self):
        # As many connections as the service has threads, each sending a byte of its request
        # now and then, never a whole one: each read comes in time, the request never does.
        trickling = []
        stop = threading.Event()

        def trickle():
            while not stop.wait(1):
                for connection in trickling:
                    try:
                        connection.sendall(b"X")
                    except OSError:
                        pass

        try:
            trickling += [self.begun_request(b"POST /dv HTTP/1.1\r\nX-Slow: ") for _ in range(32)]
            sender = threading.Thread(target=trickle)
            sender.start()
            self.assert_answered()
            for connection in trickling:
                connection.settimeout(60)
                try:
                    self.assertEqual(connection.recv(1024), b"")
                except (ssl.SSLError, ConnectionError):
                    pass
        finally:
            stop.set()
            for connection in trickling:
                connection.close()
        sender.join()
        self.served.service.wait_for_line("sent no whole request within 10 s and were closed")
        self.assertIsNone(self.served.process.poll())


if __name__ == "__main__":
    unittest.main()
