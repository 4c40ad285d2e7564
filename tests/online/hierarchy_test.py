"""A whole hierarchy across three folders on loopback, through the command line's clients:
the CVCA folder serves the CVCA service; the DV folder takes its trust point from it, sends
its request there and, with the certificate it gets, serves the DV service; the terminal
folder takes the chain from the DV service and sends its initial request and a renewal.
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
        self.x509.client("dv-north")
        self.x509.client("terminal-01")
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


if __name__ == "__main__":
    unittest.main()
