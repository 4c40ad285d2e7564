"""Answers sent later by the DV service: a response URL outside the policy is refused and
never contacted; a request that waits for an operator is declined from the command line and
the requester told; one decided without the service's files (as the window decides) is
delivered by the running service; a callback that cannot be made is recorded and made at the
service's next start; and the requester's listener answers hostile SendCertificates calls with the codes of
TR-03129.
"""

import base64
import http.client
import os
import socket
import ssl
import threading
import unittest

import service_fixture
from service_fixture import cli

POLICY = ("initial dv cn=terminal-01 ISTERM\n"
          "approve dv cn=terminal-01 ISWAIT ISLATE\n"
          "callback dv cn=terminal-01 https://127.0.0.1\n"
          "callback dv cn=terminal-02 https://127.0.0.1:1\n")
SOAP = "http://schemas.xmlsoap.org/soap/envelope/"


def envelope(call):
    return (f'<?xml version="1.0"?><S:Envelope xmlns:S="{SOAP}" xmlns:d="uri:EAC-PKI-DV-Protocol/1.1" '
            f'xmlns:b="uri:eacBT/1.1"><S:Body>{call}</S:Body></S:Envelope>').encode()


def request_with_callback(request_bytes, message_id, url):
    return envelope("<d:RequestCertificate><callbackIndicator>callback_possible</callbackIndicator>"
                    f"<messageID><b:messageID>{message_id}</b:messageID></messageID>"
                    f"<responseURL>{'<b:string>' + url + '</b:string>' if url else ''}</responseURL>"
                    f"<certReq>{base64.b64encode(request_bytes).decode()}</certReq></d:RequestCertificate>")


def send_certificates(message_id, status="ok_cert_available", certificates=("fCGAAQ==",)):
    message = f"<b:messageID>{message_id}</b:messageID>" if message_id is not None else ""
    sequence = "".join(f"<b:certificate>{c}</b:certificate>" for c in certificates)
    return envelope(f"<d:SendCertificates><messageID>{message}</messageID><statusInfo>{status}</statusInfo>"
                    f"<certificateSeq>{sequence}</certificateSeq></d:SendCertificates>")


def return_code(text):
    return text.split("returnCode>")[1].split("<")[0]


class CallbackTest(service_fixture.ServedTestCase):
    POLICY = POLICY

    @classmethod
    def make_clients(cls, x509):
        x509.callback_client("terminal-01")
        x509.callback_client("terminal-02")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        x = cls.served.x509
        cls.server_tls = ["--cert", x.path(x.server, "pem"), "--key", x.path(x.server, "key"),
                          "--ca", x.path(x.ca, "pem"), "--policy", cls.served.service.policy]

    def context(self, client="terminal-01", server=False):
        x = self.served.x509
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER if server else ssl.PROTOCOL_TLS_CLIENT)
        context.load_verify_locations(x.path(x.ca, "pem"))
        context.load_cert_chain(x.path(client, "pem"), x.path(client, "key"))
        if server:
            context.verify_mode = ssl.CERT_REQUIRED
        return context

    def post(self, port, path, body, client="terminal-01"):
        connection = http.client.HTTPSConnection("127.0.0.1", port, context=self.context(client))
        try:
            connection.request("POST", path, body=body, headers={"Content-Type": "text/xml; charset=utf-8"})
            response = connection.getresponse()
            return response.status, response.read().decode(errors="replace")
        finally:
            connection.close()

    def tls(self, client="terminal-01"):
        x = self.served.x509
        return ["--cert", x.path(client, "pem"), "--key", x.path(client, "key"), "--ca", x.path(x.ca, "pem")]

    def waiting_request(self, mnemonic, serial):
        return service_fixture.WaitingRequester(
            ["is", "request", "--mnemonic", mnemonic, "--serial", str(serial), "--out", f"{mnemonic}{serial}",
             "--send", self.served.url()] + self.tls(), self.served.new_terminal(f"waiting-{mnemonic}{serial}"))

    def pending_id(self, chr):
        for line in cli(["register", "pending"], self.served.dv).stdout.splitlines():
            if line.split()[1] == chr:
                return line.split()[0]
        raise AssertionError(f"{chr} is not pending")

    def test_a_response_url_outside_the_policy_is_refused_and_never_contacted(self):
        # A listener the service is asked to call back at: nothing may connect to it.
        trap = socket.socket()
        trap.bind(("127.0.0.1", 0))
        trap.listen(8)
        trap.setblocking(False)
        port = trap.getsockname()[1]
        cases = [
            ("terminal-02", f"https://127.0.0.1:{port}/dv"),   # the policy names another port
            ("terminal-01", f"https://localhost:{port}/dv"),   # another host name
            ("terminal-01", f"https://127.0.0.1:{port}/cvca"), # another service's path
            ("terminal-01", f"https://127.0.0.1@127.0.0.2:{port}/dv"),
            ("terminal-01", f"http://127.0.0.1:{port}/dv"),
            ("terminal-01", ""),
        ]
        for serial, (client, url) in enumerate(cases, start=1):
            with self.subTest(client=client, url=url):
                request = self.served.request("ISTERM", 10 + serial, f"ISTRAP{serial}",
                                              folder=self.served.new_terminal(f"trap{serial}"))
                status, text = self.post(self.served.service.port, "/dv", request_with_callback(request, f"trap-{serial}", url),
                                         client)
                self.assertEqual((status, return_code(text)), (200, "failure_request_not_accepted"), text)
        with self.assertRaises(BlockingIOError):
            trap.accept()
        trap.close()
        self.assertFalse(any(name.startswith("DEISTERM1") for name in os.listdir(self.served.dv)))

    def test_a_declined_request_tells_the_requester_why_not(self):
        waiting = self.waiting_request("ISWAIT", 1)
        self.addCleanup(waiting.close)
        exchange = self.pending_id("DEISWAIT1")
        decided = cli(["register", "decline", exchange, "--reason", "unknown terminal"] + self.server_tls,
                      self.served.dv)
        self.assertIn(f"request {exchange} (DEISWAIT1) declined", decided.stdout)
        status, errors = waiting.finish()
        self.assertEqual(status, 1)
        self.assertIn("answered failure_request_not_accepted", errors)
        listed = cli(["register", "pending", "--all"], self.served.dv).stdout
        self.assertIn(f"{exchange} DEISWAIT1 DV service declined", listed)
        self.assertIn("unknown terminal (by ", listed)
        self.assertFalse(os.path.exists(os.path.join(self.served.dv, "DEISWAIT1.cvcert")))
        cli(["audit", "verify"], self.served.dv)

    def test_a_decision_made_without_the_services_files_is_delivered_by_the_running_service(self):
        # As the window decides: no certificate or policy to call back with.
        waiting = self.waiting_request("ISWAIT", 4)
        self.addCleanup(waiting.close)
        exchange = self.pending_id("DEISWAIT4")
        decided = cli(["register", "approve", exchange], self.served.dv)
        self.assertIn(f"request {exchange} (DEISWAIT4) approved", decided.stdout)
        status, errors = waiting.finish()
        self.assertEqual(status, 0, errors)
        self.served.service.wait_for_line(f"callback of request {exchange} (DEISWAIT4): ok_cert_available sent to")
        self.assertIn("callback answered: ok_cert_available sent to ",
                      cli(["register", "pending", "--all"], self.served.dv).stdout)
        cli(["audit", "verify"], self.served.dv)

    def test_a_callback_that_fails_is_made_again_at_the_next_start(self):
        # A port that nobody listens on until the requester below comes up.
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        request = self.served.request("ISLATE", 1, "ISLATE1", folder=self.served.new_terminal("late"))
        url = f"https://127.0.0.1:{port}/dv"
        status, text = self.post(self.served.service.port, "/dv", request_with_callback(request, "late-1", url))
        self.assertEqual(return_code(text), "ok_reception_ack", text)
        exchange = self.pending_id("DEISLATE1")
        cli(["register", "approve", exchange] + self.server_tls, self.served.dv)
        self.assertIn(f"{exchange} DEISLATE1 DV service approved",
                      cli(["register", "pending", "--all"], self.served.dv).stdout)
        self.assertIn("callback due: ok_cert_available not sent to " + url,
                      cli(["register", "pending", "--all"], self.served.dv).stdout)

        # The requester listens now; the restarted service delivers.
        delivered = []
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(1)

        def accept():
            connection, _ = listener.accept()
            with self.context(server=True).wrap_socket(connection, server_side=True) as tls:
                data = b""
                while b"</soap:Envelope>" not in data:
                    data += tls.recv(65536)
                delivered.append(data.decode())
                answer = envelope("<d:SendCertificatesResponse><Result><b:returnCode>ok_received_correctly"
                                  "</b:returnCode></Result></d:SendCertificatesResponse>")
                tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n"
                            + f"Content-Length: {len(answer)}\r\n\r\n".encode() + answer)

        thread = threading.Thread(target=accept)
        thread.start()
        self.served.service.stop()
        self.served.service = service_fixture.RunningService(self.served.dv, POLICY, self.served.x509)
        thread.join()
        listener.close()
        self.assertIn("<bt:messageID>late-1</bt:messageID>", delivered[0])
        self.assertIn("<statusInfo>ok_cert_available</statusInfo>", delivered[0])
        # The service logs the outcome once it is in the register.
        self.served.service.wait_for_line(f"callback of request {exchange} (DEISLATE1): ok_cert_available sent to")
        answered = cli(["register", "pending", "--all"], self.served.dv).stdout
        self.assertIn("callback answered: ok_cert_available sent to " + url, answered)
        cli(["audit", "verify"], self.served.dv)

    def test_a_callback_the_policy_no_longer_allows_is_refused_and_never_made(self):
        # The requester's listener, allowed when the request comes in: nothing may connect to it.
        trap = socket.socket()
        trap.bind(("127.0.0.1", 0))
        trap.listen(8)
        trap.setblocking(False)
        self.addCleanup(trap.close)
        url = f"https://127.0.0.1:{trap.getsockname()[1]}/dv"
        request = self.served.request("ISWAIT", 3, "ISWAIT3", folder=self.served.new_terminal("tightened"))
        status, text = self.post(self.served.service.port, "/dv", request_with_callback(request, "tightened-3", url))
        self.assertEqual(return_code(text), "ok_reception_ack", text)
        exchange = self.pending_id("DEISWAIT3")

        # Before the decision the operator allows terminal-01 callbacks on another port only.
        tightened = self.served.dv + ".tightened.policy"
        with open(tightened, "w") as out:
            out.write(POLICY.replace("cn=terminal-01 https://127.0.0.1\n", "cn=terminal-01 https://127.0.0.1:1\n"))
        tls = self.server_tls[:self.server_tls.index("--policy")]
        decided = cli(["register", "approve", exchange, "--policy", tightened] + tls, self.served.dv)
        self.assertIn(f"callback of request {exchange} (DEISWAIT3): ok_cert_available not sent to {url}: "
                      "the policy allows no callback there for cn=terminal-01", decided.stderr)
        with self.assertRaises(BlockingIOError):
            trap.accept()
        listed = cli(["register", "pending", "--all"], self.served.dv).stdout
        self.assertIn(f"{exchange} DEISWAIT3 DV service approved", listed)
        self.assertIn("callback refused: ok_cert_available not sent to " + url, listed)
        cli(["audit", "verify"], self.served.dv)

    def test_the_requester_answers_hostile_deliveries_with_their_codes(self):
        waiting = self.waiting_request("ISWAIT", 2)
        self.addCleanup(waiting.close)
        port = int(waiting.url.split(":")[2].split("/")[0])
        cases = [
            ("garbage bytes", b"\x00\xff garbage", "failure_syntax"),
            ("no SOAP", b"<a/>", "failure_syntax"),
            ("a document type", b'<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>' + send_certificates("&e;"),
             "failure_syntax"),
            ("another operation", send_certificates(waiting.message_id).replace(b"SendCertificates", b"Other"),
             "failure_syntax"),
            ("a status outside the codes", send_certificates(waiting.message_id, status="ok_maybe"), "failure_syntax"),
            ("bad base64", send_certificates(waiting.message_id, certificates=("%%%",)), "failure_syntax"),
            ("an unknown message ID", send_certificates("someone-else"), "failure_messageID_unknown"),
            ("no message ID", send_certificates(None), "failure_messageID_unknown"),
        ]
        for name, body, code in cases:
            with self.subTest(name):
                status, text = self.post(port, "/dv", body)
                self.assertEqual((status, return_code(text)), (200, code), text)
        exchange = self.pending_id("DEISWAIT2")
        cli(["register", "decline", exchange] + self.server_tls, self.served.dv)
        status, errors = waiting.finish()
        self.assertEqual(status, 1, errors)
        self.assertIn("answered failure_request_not_accepted", errors)

    def test_wrong_uses_of_the_options_are_named(self):
        folder = self.served.new_terminal("wrong-options")
        request = ["is", "request", "--mnemonic", "ISWRONG", "--serial", "1", "--out", "ISWRONG1"]
        cases = [
            (request + ["--callback", "127.0.0.1:0"], 2, "--callback goes with --send"),
            (request + ["--send", self.served.url(), "--callback", "nowhere"] + self.tls(), 1,
             '--callback: "nowhere" is not HOST:PORT'),
            (["register", "approve", "1", "--cert", "server.pem"], 2, "--cert, --key and --ca go together"),
            (["register", "approve", "1", "--cert", "s.pem", "--key", "s.key", "--ca", "ca.pem"], 2,
             "--policy goes with --cert, --key and --ca"),
            (["register", "decline", "1", "--policy", "policy.conf"], 2, "--policy goes with --cert, --key and --ca"),
            (["register", "decline", "999999"], 1, "the register holds no request 999999 of a service"),
        ]
        for arguments, status, message in cases:
            with self.subTest(" ".join(arguments[:4])):
                result = cli(arguments, folder, check=False)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
