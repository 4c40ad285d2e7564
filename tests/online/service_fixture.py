"""A DV hierarchy folder served by `kestrum-cli serve` on loopback, for the service tests.

Makes throwaway X.509 material with the openssl program (a CA, the server, allowed and
other clients, an expired client and one of an unknown CA), a folder with a CVCA and a DV,
a terminal folder beside it (the same hierarchy without the issuers' keys) that makes the
requests, and starts the service on a port the system chooses. The service's first log
line says where it listens; the tests wait for that line, never for a time.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import threading
import unittest

KESTRUM_CLI = os.environ["KESTRUM_CLI"]


def run(arguments, cwd, check=True):
    result = subprocess.run(arguments, cwd=cwd, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"{arguments} failed: {result.stdout}{result.stderr}")
    return result


def cli(arguments, cwd, check=True):
    return run([KESTRUM_CLI] + arguments, cwd, check)


class X509Material:
    """PEM files in folder: ca, server, and the clients by name."""

    def __init__(self, folder):
        self.folder = folder
        self.ca = self._authority("ca", "Kestrum Test CA")
        self.server = self._issue("server", "localhost", extensions="subjectAltName=IP:127.0.0.1,DNS:localhost")
        self.other_ca = self._authority("other-ca", "Another CA")

    def path(self, name, suffix):
        return os.path.join(self.folder, f"{name}.{suffix}")

    def _key(self, name):
        run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
             "-out", self.path(name, "key")], self.folder)

    def _authority(self, name, subject):
        self._key(name)
        run(["openssl", "req", "-x509", "-new", "-key", self.path(name, "key"), "-subj", f"/CN={subject}",
             "-days", "30", "-out", self.path(name, "pem")], self.folder)
        return name

    def _issue(self, name, common_name, extensions=None, authority="ca", start=None, end=None):
        """A certificate of the authority; start and end (YYYYMMDDHHMMSSZ) for one out of date."""
        self._key(name)
        run(["openssl", "req", "-new", "-key", self.path(name, "key"), "-subj", f"/CN={common_name}",
             "-out", self.path(name, "csr")], self.folder)
        database = os.path.join(self.folder, f"{name}.db")
        open(database, "w").close()
        config = os.path.join(self.folder, f"{name}.cnf")
        with open(config, "w") as out:
            out.write("[ca]\ndefault_ca=test\n[test]\n"
                      f"database={database}\nnew_certs_dir={self.folder}\nserial={self.folder}/{name}.serial\n"
                      "default_md=sha256\npolicy=anything\nemail_in_dn=no\nunique_subject=no\n"
                      "[anything]\ncommonName=supplied\n[extensions]\n" + (extensions or "basicConstraints=CA:FALSE") + "\n")
        with open(os.path.join(self.folder, f"{name}.serial"), "w") as out:
            out.write("%016X\n" % (abs(hash(name)) % (1 << 60)))
        dates = ["-startdate", start, "-enddate", end] if start else ["-days", "30"]
        run(["openssl", "ca", "-batch", "-config", config, "-extensions", "extensions", "-notext",
             "-cert", self.path(authority, "pem"), "-keyfile", self.path(authority, "key"),
             "-in", self.path(name, "csr"), "-out", self.path(name, "pem")] + dates, self.folder)
        return name

    def client(self, name, authority="ca", expired=False):
        if expired:
            return self._issue(name, name, authority=authority, start="20200101000000Z", end="20200201000000Z")
        return self._issue(name, name, authority=authority)

    def callback_client(self, name):
        """A client that also serves the callback of its requests on loopback, so its
        certificate names 127.0.0.1 for the service that connects back."""
        return self._issue(name, name, extensions="subjectAltName=IP:127.0.0.1")


class RunningService:
    """`kestrum-cli serve` on a folder with a policy, on a port the system chooses."""

    def __init__(self, folder, policy, x509):
        self.policy = folder + ".policy"
        with open(self.policy, "w") as out:
            out.write(policy)
        self.log = []
        x = x509
        self.process = subprocess.Popen(
            [KESTRUM_CLI, "serve", "--listen", "127.0.0.1:0", "--folder", folder,
             "--cert", x.path(x.server, "pem"), "--key", x.path(x.server, "key"), "--ca", x.path(x.ca, "pem"),
             "--policy", self.policy],
            stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        first = self.process.stderr.readline()
        self.log.append(first)
        if "listening on https://127.0.0.1:" not in first:
            raise AssertionError("the service did not start: " + first + self.process.stderr.read())
        self.port = int(first.split("https://127.0.0.1:")[1].split()[0])
        self._logged = threading.Condition()
        self._ended = False
        self._drain = threading.Thread(target=self._read_log, daemon=True)
        self._drain.start()

    def _read_log(self):
        for line in self.process.stderr:
            with self._logged:
                self.log.append(line)
                self._logged.notify_all()
        with self._logged:
            self._ended = True
            self._logged.notify_all()

    def wait_for_line(self, text):
        """The first log line that holds text, once the service has written it."""
        with self._logged:
            while True:
                found = [line for line in self.log if text in line]
                if found:
                    return found[0]
                if self._ended:
                    raise AssertionError(f"the service ended without a line holding {text!r}: " + "".join(self.log))
                self._logged.wait()

    def url(self, service):
        return f"https://127.0.0.1:{self.port}/{service}"

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait()
        self._drain.join()
        return status


class WaitingRequester:
    """A request sent with `--callback 127.0.0.1:0` that waits for its certificate: started,
    and returned once its line says where it listens (url) under which message ID."""

    def __init__(self, arguments, cwd):
        self.process = subprocess.Popen([KESTRUM_CLI] + arguments + ["--callback", "127.0.0.1:0"], cwd=cwd,
                                        stderr=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = []
        for line in self.process.stderr:
            self.lines.append(line)
            if line.startswith("waiting for the certificate at "):
                words = line.split()
                self.url = words[5]
                self.message_id = words[7].rstrip(")")
                return
        raise AssertionError("the request does not wait: " + "".join(self.lines) + self.process.stdout.read())

    def close(self):
        """Ends a requester that still waits (a test that failed before its certificate came)."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stderr.close()
        self.process.stdout.close()

    def finish(self):
        """The exit status and the error stream once the certificate (or the refusal) came."""
        rest = self.process.stderr.read()
        self.process.stdout.read()
        return self.process.wait(), "".join(self.lines) + rest


class ServedFolder:
    """The DV folder 'dv' and the terminal folder 'terminal' in a temporary folder, served."""

    def __init__(self, policy):
        self.root = tempfile.mkdtemp(prefix="kestrum-service-test-")
        self.x509 = X509Material(self.root)
        self.dv = os.path.join(self.root, "dv")
        os.mkdir(self.dv)
        # Dates that leave room for a terminal certificate that has expired by now.
        cli(["cvca", "generate", "--algorithm", "ECDSA SHA-256", "--key-size", "Brainpool P256R1",
             "--effective", "2026-01-01", "--expiry", "2029-12-31", "--out", "DECVCA"], self.dv)
        cli(["dv", "generate", "--mnemonic", "DVTEST", "--serial", "1", "--dg3", "--dg4",
             "--effective", "2026-01-01", "--expiry", "2029-06-30", "--out", "DV"], self.dv)
        self.pristine = os.path.join(self.root, "pristine")
        shutil.copytree(self.dv, self.pristine)
        for key in ("DECVCA.pkcs8", "DV.pkcs8"):
            os.remove(os.path.join(self.pristine, key))
        self.terminal = self.new_terminal("terminal")
        self.service = RunningService(self.dv, policy, self.x509)
        self.port = self.service.port
        self.process = self.service.process
        self.log = self.service.log

    def url(self, service="dv"):
        return self.service.url(service)

    def new_terminal(self, name):
        """A terminal folder of the hierarchy that holds no certificate of its own yet."""
        folder = os.path.join(self.root, name)
        shutil.copytree(self.pristine, folder)
        return folder

    def request(self, mnemonic, serial, out, folder=None):
        """A request made in a terminal folder (the terminal's by default); its bytes. A folder
        with a current certificate signs it with that certificate's key too."""
        folder = folder or self.terminal
        cli(["is", "request", "--mnemonic", mnemonic, "--serial", str(serial), "--out", out], folder)
        with open(os.path.join(folder, out + "_Req.cvcert"), "rb") as f:
            return f.read()

    def expired_terminal(self, mnemonic):
        """A terminal folder whose current certificate, issued by this DV, expired in 2026."""
        cli(["is", "generate", "--mnemonic", mnemonic, "--serial", "1", "--effective", "2026-02-01",
             "--expiry", "2026-03-01", "--out", mnemonic], self.dv)
        folder = self.new_terminal("expired-" + mnemonic)
        for name in (mnemonic + ".cvcert", mnemonic + ".pkcs8"):
            shutil.copy(os.path.join(self.dv, name), folder)
        cli(["is", "import-cert", mnemonic + ".cvcert"], folder)
        cli(["is", "import-key", mnemonic + ".pkcs8"], folder)
        return folder

    def foreign_terminal(self, mnemonic):
        """A terminal folder of another hierarchy, on NIST P-256."""
        folder = os.path.join(self.root, "foreign-" + mnemonic)
        os.mkdir(folder)
        cli(["cvca", "generate", "--algorithm", "ECDSA SHA-256", "--key-size", "NIST P-256", "--out", "DECVCA"], folder)
        cli(["dv", "generate", "--mnemonic", "DVTEST", "--serial", "1", "--out", "DV"], folder)
        return folder

    def take_certificate(self, certificate, name):
        """The certificate written into the terminal folder and imported there as its current one."""
        path = os.path.join(self.terminal, name + ".cvcert")
        with open(path, "wb") as f:
            f.write(certificate)
        cli(["is", "import-cert", path], self.terminal)
        return path

    def stop(self):
        status = self.service.stop()
        shutil.rmtree(self.root)
        return status


class ServedTestCase(unittest.TestCase):
    """Tests that share one DV folder served under the class's POLICY, with the TLS clients
    make_clients adds; the service must end with status 0 when they are done."""

    POLICY = ""

    @classmethod
    def make_clients(cls, x509):
        pass

    @classmethod
    def setUpClass(cls):
        cls.served = ServedFolder(cls.POLICY)
        cls.make_clients(cls.served.x509)

    @classmethod
    def tearDownClass(cls):
        status = cls.served.stop()
        if status != 0:
            raise AssertionError(f"the service ended with status {status}")
