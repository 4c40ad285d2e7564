"""A whole hierarchy across three folders on loopback, through the command line's clients:
the CVCA folder serves the CVCA service; the DV folder takes its trust point from it, sends
its request there and, with the certificate it gets, serves the DV service; the terminal
folder takes the chain from the DV service and sends its initial request and a renewal.
Once answered at once, once later: the DV's request waits for the CVCA operator, who
approves it, and the service sends the certificate to the DV's callback listener; the
terminal's requests ask for a callback and get their certificates so.
"""

import os
import shutil
import tempfile
import unittest

import service_fixture
from service_fixture import cli


class HierarchyTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kestrum-hierarchy-test-")
        self.x509 = service_fixture.X509Material(self.root)
        self.x509.callback_client("dv-north")
        self.x509.callback_client("terminal-01")
        self.services = []

    def tearDown(self):
        for service in self.services:
            self.assertEqual(service.stop(), 0)
        shutil.rmtree(self.root)

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.mkdir(path)
        return path

    def serve(self, folder, policy):
        service = service_fixture.RunningService(folder, policy, self.x509)
        self.services.append(service)
        return service

    def tls(self, client):
        x = self.x509
        return ["--cert", x.path(client, "pem"), "--key", x.path(client, "key"), "--ca", x.path(x.ca, "pem")]

    def test_cvca_dv_and_terminal_folders_meet_through_the_services(self):
        cvca = self.folder("cvca")
        cli(["cvca", "generate", "--algorithm", "ECDSA SHA-256", "--key-size", "Brainpool P256R1", "--out", "DECVCA"],
            cvca)
        cvca_service = self.serve(cvca, "initial cvca cn=dv-north DVNORTH\n")

        dv = self.folder("dv")
        cli(["ca-certificates", "--from", cvca_service.url("cvca"), "--out", dv] + self.tls("dv-north"), dv)
        cli(["cvca", "import-cert", "DECVCATEST1.cvcert"], dv)
        cli(["dv", "request", "--mnemonic", "DVNORTH", "--serial", "1", "--out", "DVNORTH1",
             "--send", cvca_service.url("cvca")] + self.tls("dv-north"), dv)
        dv_service = self.serve(dv, "initial dv cn=terminal-01 ISGATE\n")

        terminal = self.folder("terminal")
        fetched = cli(["ca-certificates", "--from", dv_service.url("dv"), "--out", terminal]
                      + self.tls("terminal-01"), terminal).stdout
        self.assertIn("chain valid", fetched)
        cli(["cvca", "import-cert", "DECVCATEST1.cvcert"], terminal)
        cli(["dv", "import-cert", "DEDVNORTH1.cvcert"], terminal)
        for serial in (1, 2):
            cli(["is", "request", "--mnemonic", "ISGATE", "--serial", str(serial), "--out", f"ISGATE{serial}",
                 "--send", dv_service.url("dv")] + self.tls("terminal-01"), terminal)
        chain = cli(["verify", "DECVCATEST1.cvcert", "DEDVNORTH1.cvcert", "ISGATE2.cvcert"], terminal).stdout
        self.assertIn("3 DEISGATE2 IS, CAR DEDVNORTH1", chain)
        for folder in (cvca, dv):
            cli(["audit", "verify"], folder)
        self.assertIn("renewal of DEISGATE1", "".join(dv_service.log))

    def test_the_hierarchy_runs_on_callbacks_with_a_decision_by_the_cvca_operator(self):
        x = self.x509
        server_tls = ["--cert", x.path(x.server, "pem"), "--key", x.path(x.server, "key"), "--ca", x.path(x.ca, "pem")]
        cvca = self.folder("cvca")
        cli(["cvca", "generate", "--algorithm", "ECDSA SHA-256", "--key-size", "Brainpool P256R1", "--out", "DECVCA"],
            cvca)
        cvca_policy = "approve cvca cn=dv-north DVNORTH\ncallback cvca cn=dv-north https://127.0.0.1\n"
        cvca_service = self.serve(cvca, cvca_policy)

        dv = self.folder("dv")
        cli(["ca-certificates", "--from", cvca_service.url("cvca"), "--out", dv] + self.tls("dv-north"), dv)
        cli(["cvca", "import-cert", "DECVCATEST1.cvcert"], dv)
        waiting = service_fixture.WaitingRequester(
            ["dv", "request", "--mnemonic", "DVNORTH", "--serial", "1", "--out", "DVNORTH1",
             "--send", cvca_service.url("cvca")] + self.tls("dv-north"), dv)
        self.addCleanup(waiting.close)
        self.assertTrue(waiting.url.startswith("https://127.0.0.1:") and waiting.url.endswith("/cvca"), waiting.url)
        # The request waits in the register, also across a restart of the service.
        self.assertEqual(self.services.pop().stop(), 0)
        cvca_service = self.serve(cvca, cvca_policy)
        pending = cli(["register", "pending"], cvca).stdout
        self.assertIn("DEDVNORTH1 CVCA service pending: cn=dv-north: initial request of cn=dv-north waits", pending)
        self.assertIn("callback " + waiting.url, pending)
        self.assertFalse(os.path.exists(os.path.join(cvca, "DEDVNORTH1.cvcert")))
        exchange = pending.split()[0]
        cli(["register", "approve", exchange, "--policy", cvca_service.policy] + server_tls, cvca)
        status, errors = waiting.finish()
        self.assertEqual(status, 0, errors)
        self.assertIn("DVNORTH1", cli(["state"], dv).stdout)
        self.assertEqual(cli(["register", "pending"], cvca).stdout, "")
        answered = cli(["register", "pending", "--all"], cvca).stdout
        self.assertIn(f"{exchange} DEDVNORTH1 CVCA service approved", answered)
        self.assertIn("callback answered: ok_cert_available sent to " + waiting.url + ", answered ok_received_correctly",
                      answered)
        # A second decision on the same request issues nothing.
        again = cli(["register", "approve", exchange, "--policy", cvca_service.policy] + server_tls, cvca,
                    check=False)
        self.assertEqual(again.returncode, 1)
        self.assertIn("was approved before", again.stderr)

        dv_service = self.serve(dv, "initial dv cn=terminal-01 ISGATE\ncallback dv cn=terminal-01 https://127.0.0.1\n")
        terminal = self.folder("terminal")
        cli(["ca-certificates", "--from", dv_service.url("dv"), "--out", terminal] + self.tls("terminal-01"), terminal)
        cli(["cvca", "import-cert", "DECVCATEST1.cvcert"], terminal)
        cli(["dv", "import-cert", "DEDVNORTH1.cvcert"], terminal)
        for serial in (1, 2):
            sent = cli(["is", "request", "--mnemonic", "ISGATE", "--serial", str(serial), "--out", f"ISGATE{serial}",
                        "--send", dv_service.url("dv"), "--callback", "127.0.0.1:0"] + self.tls("terminal-01"),
                       terminal)
            self.assertIn("waiting for the certificate at https://127.0.0.1:", sent.stderr)
        chain = cli(["verify", "DECVCATEST1.cvcert", "DEDVNORTH1.cvcert", "ISGATE2.cvcert"], terminal).stdout
        self.assertIn("3 DEISGATE2 IS, CAR DEDVNORTH1", chain)
        self.assertEqual(len(cli(["register", "pending", "--all"], dv).stdout.splitlines()), 2)
        for folder in (cvca, dv):
            cli(["audit", "verify"], folder)


if __name__ == "__main__":
    unittest.main()
