#!/usr/bin/python3
"""A load run of the DV service (a benchmark, not a test): TERMINALS concurrent terminal
clients send RENEWALS renewal requests in all over mutual TLS, each terminal its own chain
of renewals, each signed by the certificate the one before it got. Then every answer must
be ok_cert_available, every certificate must verify, no holder reference or certificate may
be issued twice, the register must hold them all and `audit verify` must pass. Prints the
throughput beside the bare signing rate of the same DV key (bench_keys, measured in the
same run) and the latency percentiles.

    bench/service_load.py [BUILD_DIR] [TERMINALS] [RENEWALS]
"""

import concurrent.futures
import http.client
import json
import os
import ssl
import subprocess
import sys
import threading
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
terminals = int(sys.argv[2]) if len(sys.argv) > 2 else 20
renewals = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
per_terminal = renewals // terminals

os.environ["KESTRUM_CLI"] = os.path.abspath(os.path.join(build, "src/cli/kestrum-cli"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "online"))
import service_fixture  # noqa: E402
from hostile_input_test import request_certificate  # noqa: E402

# Mnemonics end in letters: trailing digits would be read as the serial.
mnemonics = [f"ISLOAD{chr(65 + n // 26)}{chr(65 + n % 26)}" for n in range(terminals)]
served = service_fixture.ServedFolder("initial dv cn=load-client " + " ".join(mnemonics) + "\n")
x = served.x509
x.client("load-client")


def prepare(mnemonic):
    """The terminal's initial request and its chain of renewals, made beforehand: each request
    of a folder is signed by the key of the one before."""
    folder = served.new_terminal("terminal-" + mnemonic)
    return [served.request(mnemonic, serial, f"{mnemonic}_{serial}", folder) for serial in range(1, per_terminal + 2)]


print(f"making {terminals} x {per_terminal + 1} requests ...", flush=True)
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    chains = list(pool.map(prepare, mnemonics))

context = ssl.create_default_context(cafile=x.path(x.ca, "pem"))
context.load_cert_chain(x.path("load-client", "pem"), x.path("load-client", "key"))
latencies = []
certificates = []
failures = []
lock = threading.Lock()
start_renewals = threading.Barrier(terminals + 1)


def call(connection, request, message_id):
    body = request_certificate(request, message_id=message_id)
    began = time.perf_counter()
    connection.request("POST", "/dv", body=body, headers={"Content-Type": "text/xml; charset=utf-8"})
    text = connection.getresponse().read().decode()
    return time.perf_counter() - began, text


def terminal(index):
    connection = http.client.HTTPSConnection("127.0.0.1", served.port, context=context)
    chain = chains[index]
    _, text = call(connection, chain[0], f"{mnemonics[index]}-initial")
    if "ok_cert_available" not in text:
        failures.append(text)
    start_renewals.wait()
    for serial, request in enumerate(chain[1:], start=2):
        elapsed, text = call(connection, request, f"{mnemonics[index]}-{serial}")
        certificate = text.split("certificate>")[1].split("<")[0] if "ok_cert_available" in text else None
        with lock:
            latencies.append(elapsed)
            (certificates.append(certificate) if certificate else failures.append(text))
    connection.close()


threads = [threading.Thread(target=terminal, args=(n,)) for n in range(terminals)]
for thread in threads:
    thread.start()
start_renewals.wait()
began = time.perf_counter()
for thread in threads:
    thread.join()
wall = time.perf_counter() - began

signing = subprocess.run([os.path.join(build, "bench/bench_keys"), "--benchmark_filter=BM_SignWithKeyFile",
                          "--benchmark_format=json"], capture_output=True, text=True,
                         env=dict(os.environ, KESTRUM_BENCH_KEY=os.path.join(served.dv, "DV.pkcs8")))
signing_rate = json.loads(signing.stdout)["benchmarks"][0]["items_per_second"]

# The checks: every certificate verifies, none twice, the register holds all, the audit holds.
import base64  # noqa: E402
issued_dir = os.path.join(served.root, "issued")
os.mkdir(issued_dir)
names = []
for n, certificate in enumerate(certificates):
    name = os.path.join(issued_dir, f"{n:05d}.cvcert")
    with open(name, "wb") as out:
        out.write(base64.b64decode(certificate))
    names.append(name)
for anchor in ("DECVCA.cvcert", "DV.cvcert"):
    with open(os.path.join(served.dv, anchor), "rb") as source, open(os.path.join(issued_dir, anchor), "wb") as target:
        target.write(source.read())
verified = service_fixture.cli(["verify", "--dir", issued_dir] + names, served.dv, check=False)
listed = service_fixture.cli(["register", "list"], served.dv).stdout.splitlines()
holders = [line.split()[0] for line in listed if line.startswith("DEISLOAD")]
audit = service_fixture.cli(["audit", "verify"], served.dv, check=False)
log = "".join(served.log)
status = served.stop()
if failures:
    print("first failure:", failures[0][:400], "\n", log[-2000:])

latencies.sort()
percentile = lambda p: latencies[min(len(latencies) - 1, int(p / 100 * len(latencies)))] * 1000  # noqa: E731
print(f"renewals answered ok      {len(certificates)} of {terminals * per_terminal} ({len(failures)} failures)")
print(f"every certificate verifies {verified.returncode == 0}")
print(f"certificates distinct      {len(set(certificates)) == len(certificates)}")
print(f"holder references distinct {len(set(holders)) == len(holders)}, register holds {len(holders)} "
      f"(= {terminals * (per_terminal + 1)} expected)")
print(f"audit verify               {audit.returncode == 0}; service ended with {status}")
print(f"throughput                 {len(certificates) / wall:.1f} renewals/s ({terminals} clients, {wall:.1f} s)")
print(f"bare signing, DV key       {signing_rate:.1f} signatures/s (ratio {len(certificates) / wall / signing_rate:.3f})")
print(f"latency p50 / p99          {percentile(50):.1f} ms / {percentile(99):.1f} ms")
