"""python3-zeep, an independent SOAP client, on the DV service over mutual TLS.

zeep reads the project's WSDL (the file, and the one the service serves at ?wsdl) and calls
RequestCertificate and GetCACertificates as any conforming client would, and SendCertificates
on a requester that waits for its certificate.
"""

import os
import shutil
import subprocess
import unittest

import requests
import zeep
import zeep.transports

import service_fixture

WSDL_DIR = os.environ["KESTRUM_WSDL"]
POLICY = ("# the test's terminals\ninitial dv cn=terminal-01 ISTERM\napprove dv cn=terminal-01 ISWAIT\n"
          "callback dv cn=terminal-01 https://127.0.0.1\n")


class ZeepClientTest(service_fixture.ServedTestCase):
    POLICY = POLICY

    @classmethod
    def make_clients(cls, x509):
        x509.callback_client("terminal-01")
        x509.client("terminal-02")

    def service(self, client="terminal-01", wsdl=None, kind="DV", url=None):
        x = self.served.x509
        session = requests.Session()
        # Only the test's own CA: no bundle or proxy from the environment.
        session.trust_env = False
        session.cert = (x.path(client, "pem"), x.path(client, "key"))
        session.verify = x.path(x.ca, "pem")
        transport = zeep.transports.Transport(session=session)
        soap = zeep.Client(wsdl or os.path.join(WSDL_DIR, f"EAC-PKI-{kind}.wsdl"), transport=transport)
        return soap.create_service(f"{{uri:EAC-PKI-{kind}-Protocol/1.1}}EAC_{kind}_ServiceBinding",
                                   url or self.served.url(kind.lower()))

    def request_certificate(self, request, message_id, client="terminal-01"):
        return self.service(client).RequestCertificate(
            callbackIndicator="callback_not_possible", messageID={"messageID": message_id}, responseURL={},
            certReq=request)

    def test_initial_request_then_renewal_are_issued_and_verify(self):
        result = self.request_certificate(self.served.request("ISTERM", 1, "ISTERM1"), "initial-1")
        self.assertEqual(result.returnCode, "ok_cert_available")
        certificates = result.certificateSeq.certificate
        self.assertEqual(len(certificates), 1)
        path = self.served.take_certificate(certificates[0], "DEISTERM1")
        terminal = self.served.terminal
        service_fixture.cli(["verify", "DECVCA.cvcert", "DV.cvcert", path], terminal)
        anchors = os.path.join(self.served.root, "anchors")
        os.makedirs(anchors, exist_ok=True)
        for name, chr in (("DECVCA.cvcert", "DECVCATEST1"), ("DV.cvcert", "DEDVTEST1")):
            with open(os.path.join(terminal, name), "rb") as source, open(os.path.join(anchors, chr), "wb") as target:
                target.write(source.read())
        printed = subprocess.run(["cvc-print", "--cvc-dir", anchors, "--cvc", path], capture_output=True, text=True)
        self.assertIn("certificate verified", printed.stdout + printed.stderr)

        # A copy of the terminal that keeps the first certificate's key for later.
        stale = os.path.join(self.served.root, "stale-terminal")
        shutil.copytree(terminal, stale)

        # The renewal is signed by the current certificate's key: issued with its rights,
        # whichever client sends it.
        renewal = self.served.request("ISTERM", 2, "ISTERM2")
        result = self.request_certificate(renewal, "renewal-1", client="terminal-02")
        self.assertEqual(result.returnCode, "ok_cert_available")
        renewed = self.served.take_certificate(result.certificateSeq.certificate[0], "DEISTERM2")
        service_fixture.cli(["verify", "DECVCA.cvcert", "DV.cvcert", renewed], terminal)
        service_fixture.cli(["audit", "verify"], self.served.dv)

        # Once renewed, the first certificate is no longer current: it renews nothing.
        result = self.request_certificate(self.served.request("ISTERM", 3, "ISTERM3", stale), "stale-1")
        self.assertEqual(result.returnCode, "failure_outer_signature")

    def test_refusals_have_their_codes(self):
        # Initial requests, without an outer signature: each from a folder of its own, since a
        # folder signs its next request with the key of its last.
        def initial(mnemonic, serial):
            folder = self.served.new_terminal(f"initial-{mnemonic}-{serial}")
            return self.served.request(mnemonic, serial, f"{mnemonic}{serial}", folder)

        damaged = bytearray(initial("ISTERM", 7))
        damaged[-1] ^= 0x01
        expired = self.served.request("ISTERMX", 2, "ISTERMX2", self.served.expired_terminal("ISTERMX"))
        foreign = self.served.request("ISTERM", 1, "ISTERM1", self.served.foreign_terminal("ISTERM"))
        cases = [
            ("outside policy", initial("ISOTHER", 1), "terminal-01", "failure_request_not_accepted"),
            ("client outside policy", initial("ISTERM", 8), "terminal-02", "failure_request_not_accepted"),
            ("damaged inner signature", bytes(damaged), "terminal-01", "failure_inner_signature"),
            ("signer expired", expired, "terminal-01", "failure_expired"),
            ("key on another curve", foreign, "terminal-01", "failure_domain_parameters"),
        ]
        for name, request, client, code in cases:
            with self.subTest(name):
                result = self.request_certificate(request, "refusal-" + name.replace(" ", "-"), client)
                self.assertEqual(result.returnCode, code)
                self.assertIsNone(result.certificateSeq)

    def test_ca_certificates_through_the_served_wsdl(self):
        service = self.service(wsdl=self.served.url() + "?wsdl")
        result = service.GetCACertificates(callbackIndicator="callback_not_possible", messageID={}, responseURL={})
        self.assertEqual(result.returnCode, "ok_cert_available")
        expected = []
        for name in ("DECVCA.cvcert", "DV.cvcert"):
            with open(os.path.join(self.served.terminal, name), "rb") as f:
                expected.append(f.read())
        self.assertEqual(result.certificateSeq.certificate, expected)


    def test_ca_certificates_of_the_cvca_service(self):
        # The folder holds its trust point with the key: it serves the CVCA service too.
        service = self.service(kind="CVCA")
        result = service.GetCACertificates(callbackIndicator="callback_possible", messageID={"messageID": "ca-1"},
                                           responseURL={"string": "https://127.0.0.1:1/unused"})
        self.assertEqual(result.returnCode, "ok_cert_available")
        with open(os.path.join(self.served.terminal, "DECVCA.cvcert"), "rb") as f:
            self.assertEqual(result.certificateSeq.certificate, [f.read()])

    def test_a_waiting_requester_takes_send_certificates_from_zeep(self):
        x = self.served.x509
        tls = ["--cert", x.path("terminal-01", "pem"), "--key", x.path("terminal-01", "key"), "--ca", x.path(x.ca, "pem")]
        waiting = service_fixture.WaitingRequester(
            ["is", "request", "--mnemonic", "ISWAIT", "--serial", "1", "--out", "ISWAIT1", "--send", self.served.url()]
            + tls, self.served.new_terminal("waiting"))
        self.addCleanup(waiting.close)
        requester = self.service(url=waiting.url)
        unknown = requester.SendCertificates(messageID={"messageID": "not-sent"}, statusInfo="failure_not_forwarded",
                                             certificateSeq={})
        # zeep hands a Result of one element over as that element: the return code.
        self.assertEqual(unknown, "failure_messageID_unknown")
        taken = requester.SendCertificates(messageID={"messageID": waiting.message_id},
                                           statusInfo="failure_request_not_accepted", certificateSeq={})
        self.assertEqual(taken, "ok_received_correctly")
        status, errors = waiting.finish()
        self.assertEqual(status, 1)
        self.assertIn("answered failure_request_not_accepted", errors)


if __name__ == "__main__":
    unittest.main()
