// The load run of the DV web service: `kestrum-cli serve` on a fresh DV folder on loopback,
// and terminal clients, each with its own TLS client certificate, that renew their IS
// certificates over mutual TLS at the same time. Each terminal first gets an initial
// certificate (allowed by the policy), then sends its renewals one after the other, each
// signed outside with the key of the certificate it holds now, so the service checks every
// renewal against the certificate it issued last to that terminal.
//
// It checks what a load must not break: every renewal is answered with ok_cert_available
// and the certificate of the request's holder and key, every certificate verifies in its
// chain (kestrum-cli verify --dir), no holder reference or certificate is issued twice, the
// register and its audit log hold every certificate and call, and kestrum-cli audit verify
// passes. It prints the throughput of the renewals next to the bare signing rate of the
// same DV key measured in the same run, and the latencies a terminal saw. It exits non-zero
// when a check fails, never because of a time.
//
// usage: load_dv_service [KESTRUM_CLI] [TERMINALS] [RENEWALS]   (20 terminals, 2000 renewals)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "codec/TestKeys.h"
#include "config/Register.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "online/ServiceClient.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace testkeys;

const SignatureAlgorithm Algorithm = SignatureAlgorithm::EcdsaSha256;
const char* const Curve = "brainpoolP256r1";
const char* const DvMnemonic = "DVLOAD";

// A failed check or step of the run.
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Require(bool holds, const std::string& what)
{
    if (!holds)
        throw RunFailure(what);
}

std::string ReadCertificate(const std::string& path)
{
    ByteString bytes;
    if (const Fault fault = ReadWholeFileFault(path, FileLimit::Certificate, bytes))
        throw RunFailure(fault.Reason());
    return bytes.ToText();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    Require(out.good(), "cannot write " + path);
}

// A program started in folder with its standard output (and error, unless errors is a
// descriptor to hand it instead) appended to the file output.
pid_t Start(const std::vector<std::string>& arguments, const std::string& folder, const std::string& output,
            int errors = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, errors < 0 ? 1 : errors, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Require(failed == 0, "cannot start " + arguments[0]);
    return pid;
}

// The exit status of a started program; usage gets the processor time it took.
int Wait(pid_t pid, rusage* usage = nullptr)
{
    int status = 0;
    rusage ignored{};
    while (wait4(pid, &status, 0, usage == nullptr ? &ignored : usage) < 0)
        Require(errno == EINTR, "cannot wait for a started program");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program to its end; its output goes to log. Throws when it fails.
void RunTool(const std::vector<std::string>& arguments, const std::string& folder, const std::string& log)
{
    const int status = Wait(Start(arguments, folder, log));
    Require(status == 0, arguments[0] + " " + arguments[1] + " ended with status " + std::to_string(status) +
                             " (see " + log + ")");
}

// A folder under /tmp for the run, removed when the run passed and kept to look into when not.
class WorkFolder {
public:
    WorkFolder()
    {
        char name[] = "/tmp/kestrum-load-XXXXXX";
        Require(mkdtemp(name) != nullptr, "cannot make a folder under /tmp");
        m_path = name;
    }
    ~WorkFolder()
    {
        if (m_passed) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        } else {
            std::cerr << "load_dv_service: the run's files are kept in " << m_path << '\n';
        }
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Root() const { return m_path; }
    void Passed() { m_passed = true; }

private:
    std::string m_path;
    bool m_passed = false;
};

// The work folder of the run: the TLS material, the DV folder and the terminals' keys.
struct Layout {
    explicit Layout(std::string cli) : kestrum(std::move(cli)) {}
    std::string kestrum;
    WorkFolder root;
    std::string Path(const std::string& name) const { return root.Path(name); }
    std::string Dv() const { return Path("dv"); }
    std::string Log() const { return Path("tools.log"); }
};

// A TLS identity "NAME.pem" / "NAME.key" under the run's CA, made with the openssl program.
void MakeIdentity(const Layout& layout, const std::string& name, const std::string& commonName,
                  const std::vector<std::string>& extensions)
{
    std::vector<std::string> arguments{"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                       "ec_paramgen_curve:P-256", "-nodes", "-keyout", name + ".key", "-out",
                                       name + ".pem", "-subj", "/CN=" + commonName, "-days", "2"};
    if (name != "ca") {
        for (const char* more : {"-CA", "ca.pem", "-CAkey", "ca.key", "-addext", "basicConstraints=critical,CA:FALSE"})
            arguments.push_back(more);
    }
    for (const std::string& extension : extensions) {
        arguments.push_back("-addext");
        arguments.push_back(extension);
    }
    RunTool(arguments, layout.root.Root(), layout.Log());
}

std::string TerminalName(int index)
{
    return "terminal-" + std::to_string(index + 1);
}

// ISLOADA, ISLOADB, ...: a mnemonic without digits, so that the serial is read off the end.
std::string TerminalMnemonic(int index)
{
    return std::string("ISLOAD") + static_cast<char>('A' + index % 26) + (index < 26 ? "" : std::string(1, 'A' + index / 26));
}

std::string HolderReference(int terminal, int serial)
{
    return "DE" + TerminalMnemonic(terminal) + std::to_string(100000 + serial).substr(1);
}

// One request of a terminal: its holder reference, the encoded public key it asks a
// certificate for, and the encoded request.
struct PreparedRequest {
    std::string chr;
    ByteString publicKey;
    std::string bytes;
};

// The requests of one terminal, serial 1 (its initial request) to renewals + 1: each with a
// key of its own, the renewals signed outside with the key of the serial before.
std::vector<PreparedRequest> PrepareRequests(const Layout& layout, int terminal, int renewals)
{
    RandomGenerator random;
    std::vector<PreparedRequest> requests;
    KeyFiles previous;
    for (int serial = 1; serial <= renewals + 1; ++serial) {
        const std::string chr = HolderReference(terminal, serial);
        const KeyFiles key{layout.Path(chr + ".pkcs8"), layout.Path(chr + ".pub")};
        Require(GenerateEcKeyPair(random, key.privateKey, key.publicKey, CurveByStandardName(Curve)),
                "cannot make the key of " + chr);
        NullStream trace;
        CCVReqCert request(trace);
        request.SetProfileIdentifier(0);
        request.SetCHR(chr);
        request.PublicKey().SetAlgorithm(Algorithm);
        Require(request.PublicKey().LoadPublicKeyFile(key.publicKey), "cannot load " + key.publicKey);
        request.PublicKey().SetWithDomainParameters(false);
        request.SigningKey().SetAlgorithm(Algorithm);
        Require(request.SigningKey().LoadPrivateKeyFile(key.privateKey), "cannot load " + key.privateKey);
        if (serial > 1) {
            request.SetOuterCAR(requests.back().chr);
            request.OuterSigningKey().SetAlgorithm(Algorithm);
            Require(request.OuterSigningKey().LoadPrivateKeyFile(previous.privateKey), "cannot load " + previous.privateKey);
        }
        const ByteString encoded = request.Encode(serial > 1);
        CCVReqCert sent(trace);
        sent.Decode(encoded);
        requests.push_back({chr, sent.PublicKey().Encode(), encoded.ToText()});
        previous = key;
    }
    return requests;
}

// What a terminal got for one request.
struct Outcome {
    std::string chr;
    ByteString publicKey;
    std::string returnCode;
    std::vector<std::string> certificates;
    std::string failure;
    double milliseconds = 0;
    Clock::time_point answered;
};

TlsFiles ClientFiles(const Layout& layout, int terminal)
{
    const std::string name = TerminalName(terminal);
    return {layout.Path(name + ".pem"), layout.Path(name + ".key"), layout.Path("ca.pem")};
}

Outcome Send(const ServiceClient& client, const PreparedRequest& request, const std::string& messageId)
{
    Outcome outcome{request.chr, request.publicKey, "", {}, "", 0, {}};
    const Clock::time_point start = Clock::now();
    try {
        const SoapAnswer answer = client.RequestCertificate(request.bytes, messageId);
        outcome.returnCode = answer.returnCode;
        outcome.certificates = answer.certificates;
    } catch (const std::exception& failure) {
        outcome.failure = failure.what();
    }
    outcome.answered = Clock::now();
    outcome.milliseconds = std::chrono::duration<double, std::milli>(outcome.answered - start).count();
    return outcome;
}

// The DV service as a child process, on a port the system chooses. Its first log line says
// where it listens; the run waits for that line, then keeps the rest of the log in a file.
class RunningService {
public:
    RunningService(const Layout& layout, const std::string& policy)
    {
        int ends[2];
        Require(pipe(ends) == 0, "cannot make a pipe");
        m_pid = Start({layout.kestrum, "serve", "--listen", "127.0.0.1:0", "--folder", layout.Dv(), "--cert",
                       layout.Path("server.pem"), "--key", layout.Path("server.key"), "--ca", layout.Path("ca.pem"),
                       "--policy", policy},
                      layout.root.Root(), layout.Log(), ends[1]);
        close(ends[1]);
        m_errors = fdopen(ends[0], "r");
        const std::string first = Line();
        const std::string marker = "listening on https://127.0.0.1:";
        const std::size_t at = first.find(marker);
        Require(at != std::string::npos, "the service did not start: " + first);
        m_url = "https://127.0.0.1:" + std::to_string(std::atoi(first.c_str() + at + marker.size())) + "/dv";
        m_drain = std::thread([this, path = layout.Path("service.log")] {
            std::ofstream log(path);
            for (std::string line = Line(); !line.empty(); line = Line())
                log << line;
        });
    }
    ~RunningService()
    {
        if (m_pid > 0)
            Stop();
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    const std::string& Url() const { return m_url; }
    // The processor time the stopped service took, user and system, in seconds.
    double ProcessorSeconds() const
    {
        const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
        return seconds(m_usage.ru_utime) + seconds(m_usage.ru_stime);
    }

    // SIGTERM, then the service's exit status.
    int Stop()
    {
        kill(m_pid, SIGTERM);
        const int status = Wait(m_pid, &m_usage);
        m_pid = 0;
        m_drain.join();
        fclose(m_errors);
        return status;
    }

private:
    std::string Line()
    {
        char* text = nullptr;
        std::size_t size = 0;
        const ssize_t length = getline(&text, &size, m_errors);
        const std::string line = length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
        free(text);
        return line;
    }

    pid_t m_pid = 0;
    FILE* m_errors = nullptr;
    std::string m_url;
    std::thread m_drain;
    rusage m_usage{};
};

std::string HolderOf(const std::string& certificate)
{
    NullStream trace;
    CCVCert decoded(trace);
    decoded.Decode(ByteString(certificate));
    return decoded.GetCHR();
}

// Signatures a second with the DV's key, one thread: each signs the body of an IS
// certificate, as issuing one does.
double BareSigningRate(const Layout& layout, int signatures)
{
    NullStream trace;
    CCVSignKeyHolder key(trace);
    key.SetAlgorithm(Algorithm);
    Require(key.LoadPrivateKeyFile(layout.Dv() + "/DV.pkcs8"), "cannot load the DV's key");
    CCVCert certificate(trace);
    certificate.Decode(ByteString(ReadCertificate(layout.Dv() + "/DV.cvcert")));
    const ByteString body = certificate.GetBody();
    const Clock::time_point start = Clock::now();
    for (int index = 0; index < signatures; ++index)
        Require(!key.Sign(body).empty(), "the DV's key made no signature");
    return signatures / std::chrono::duration<double>(Clock::now() - start).count();
}

// The rate of answers in each quarter of the run, in its order: a rate that falls from
// quarter to quarter shows a cost that grows with what the register holds.
std::string RatesByQuarter(const std::vector<Outcome>& outcomes, Clock::time_point start)
{
    std::vector<Clock::time_point> times;
    for (const Outcome& outcome : outcomes)
        times.push_back(outcome.answered);
    std::sort(times.begin(), times.end());
    std::string text;
    Clock::time_point from = start;
    for (int quarter = 1; quarter <= 4; ++quarter) {
        const std::size_t begin = times.size() * static_cast<std::size_t>(quarter - 1) / 4;
        const std::size_t end = times.size() * static_cast<std::size_t>(quarter) / 4;
        const double seconds = std::chrono::duration<double>(times[end - 1] - from).count();
        char figure[32];
        std::snprintf(figure, sizeof figure, "%s%.1f", quarter == 1 ? "" : "  ", static_cast<double>(end - begin) / seconds);
        text += figure;
        from = times[end - 1];
    }
    return text + " renewals/s";
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
    return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

// Every outcome is ok_cert_available with one certificate of the request's holder and key,
// issued by the DV; the certificates are written to folder for the chain check.
void CheckAnswers(const std::vector<Outcome>& outcomes, const std::string& issuer, const std::string& folder)
{
    std::size_t failed = 0;
    for (const Outcome& outcome : outcomes) {
        if (outcome.failure.empty() && outcome.returnCode == "ok_cert_available" && outcome.certificates.size() == 1)
            continue;
        if (failed++ < 5)
            std::cerr << outcome.chr << ": " << (outcome.failure.empty() ? outcome.returnCode : outcome.failure) << '\n';
    }
    Require(failed == 0, std::to_string(failed) + " of " + std::to_string(outcomes.size()) + " requests not answered ok_cert_available");
    for (const Outcome& outcome : outcomes) {
        NullStream trace;
        CCVCert certificate(trace);
        certificate.Decode(ByteString(outcome.certificates.front()));
        Require(certificate.GetCHR() == outcome.chr, "the answer to " + outcome.chr + " is " + certificate.GetCHR());
        Require(certificate.GetCAR() == issuer, outcome.chr + " was issued by " + certificate.GetCAR());
        Require(certificate.PublicKey().Encode() == outcome.publicKey, outcome.chr + " holds another key than its request");
        WriteBytes(folder + "/" + outcome.chr + ".cvcert", outcome.certificates.front());
    }
}

// kestrum-cli verify --dir over the answered certificates: the number of chains valid.
std::size_t ValidChains(const Layout& layout, const std::vector<Outcome>& outcomes, const std::string& folder)
{
    for (const char* name : {"DECVCA.cvcert", "DV.cvcert"})
        std::filesystem::copy_file(layout.Dv() + "/" + name, folder + "/" + name);
    std::vector<std::string> arguments{layout.kestrum, "verify", "--dir", folder};
    for (const Outcome& outcome : outcomes)
        arguments.push_back(folder + "/" + outcome.chr + ".cvcert");
    const std::string output = layout.Path("verify.out");
    Wait(Start(arguments, layout.root.Root(), output));
    std::ifstream in(output);
    std::size_t valid = 0;
    for (std::string line; std::getline(in, line);)
        valid += line.rfind("chain valid", 0) == 0 ? 1 : 0;
    return valid;
}

template <typename Key>
std::size_t Repeated(const std::vector<Key>& keys)
{
    return keys.size() - std::set<Key>(keys.begin(), keys.end()).size();
}

// The register holds each answered certificate once, and its audit log one answered call
// per certificate; no holder reference or certificate bytes twice.
void CheckRegister(const Layout& layout, const std::vector<Outcome>& outcomes)
{
    const Register entries = Register::Load(layout.Dv() + "/" + Register::FileName);
    std::vector<std::string> holders;
    std::vector<std::string> files;
    std::set<std::string> issued;
    for (const IssuedCertificate& row : entries.Issued()) {
        holders.push_back(row.chr);
        files.push_back(row.bytes);
        issued.insert(row.bytes);
    }
    Require(Repeated(holders) == 0, std::to_string(Repeated(holders)) + " holder references issued twice");
    Require(Repeated(files) == 0, std::to_string(Repeated(files)) + " certificates issued twice");
    for (const Outcome& outcome : outcomes)
        Require(issued.count(outcome.certificates.front()) == 1, "the register does not hold " + outcome.chr);
    std::map<std::string, int> answered;
    for (const AuditEntry& entry : entries.Audit()) {
        if (entry.event == "service request" && entry.detail.find(" answer ok_cert_available") != std::string::npos)
            ++answered[entry.subject];
    }
    for (const Outcome& outcome : outcomes)
        Require(answered[outcome.chr] == 1, "the audit log holds " + std::to_string(answered[outcome.chr]) +
                                                " answered calls for " + outcome.chr);
    Require(answered.size() == outcomes.size(), "the audit log holds answered calls of other holders");
    std::cout << "register      " << entries.Issued().size() << " certificates (CVCA, DV and "
              << outcomes.size() << " IS), " << entries.Audit().size() << " audit entries, "
              << answered.size() << " calls answered ok_cert_available\n";
}

struct Options {
    std::string kestrum = KESTRUM_CLI;
    int terminals = 20;
    int renewals = 2000;
};

Options ReadOptions(int argc, char** argv)
{
    Options options;
    if (argc > 1)
        options.kestrum = std::filesystem::absolute(argv[1]).string();
    if (argc > 2)
        options.terminals = std::atoi(argv[2]);
    if (argc > 3)
        options.renewals = std::atoi(argv[3]);
    Require(options.terminals >= 1 && options.terminals <= 26 * 26 && options.renewals >= options.terminals,
            "usage: load_dv_service [KESTRUM_CLI] [TERMINALS 1..676] [RENEWALS >= TERMINALS]");
    return options;
}

// The DV folder, its policy, the TLS material and every terminal's requests.
std::vector<std::vector<PreparedRequest>> SetUp(const Layout& layout, const Options& options, std::string& policy)
{
    std::filesystem::create_directory(layout.Dv());
    RunTool({layout.kestrum, "cvca", "generate", "--algorithm", "ECDSA SHA-256", "--key-size", "Brainpool P256R1",
             "--out", "DECVCA"},
            layout.Dv(), layout.Log());
    RunTool({layout.kestrum, "dv", "generate", "--mnemonic", DvMnemonic, "--serial", "1", "--out", "DV"}, layout.Dv(),
            layout.Log());
    MakeIdentity(layout, "ca", "Kestrum load CA", {});
    MakeIdentity(layout, "server", "localhost", {"subjectAltName=IP:127.0.0.1"});
    policy = layout.Path("policy.conf");
    std::ofstream rules(policy);
    for (int terminal = 0; terminal < options.terminals; ++terminal) {
        MakeIdentity(layout, TerminalName(terminal), TerminalName(terminal), {});
        rules << "initial dv cn=" << TerminalName(terminal) << ' ' << TerminalMnemonic(terminal) << '\n';
    }
    std::vector<std::vector<PreparedRequest>> requests(static_cast<std::size_t>(options.terminals));
    std::vector<std::thread> makers;
    for (int terminal = 0; terminal < options.terminals; ++terminal) {
        const int share = options.renewals / options.terminals + (terminal < options.renewals % options.terminals ? 1 : 0);
        makers.emplace_back([&, terminal, share] { requests[static_cast<std::size_t>(terminal)] = PrepareRequests(layout, terminal, share); });
    }
    for (std::thread& maker : makers)
        maker.join();
    return requests;
}

// Each terminal sends its requests from first to last, all terminals at once; the
// outcomes in the order of the terminals and their requests.
std::vector<Outcome> SendAll(const Layout& layout, const std::string& url,
                             const std::vector<std::vector<PreparedRequest>>& requests, std::size_t first,
                             std::size_t last)
{
    std::vector<std::vector<Outcome>> got(requests.size());
    std::vector<std::thread> terminals;
    for (std::size_t terminal = 0; terminal < requests.size(); ++terminal) {
        terminals.emplace_back([&, terminal] {
            const ServiceClient client(url, ClientFiles(layout, static_cast<int>(terminal)));
            const std::vector<PreparedRequest>& own = requests[terminal];
            for (std::size_t index = first; index < std::min(last, own.size()); ++index)
                got[terminal].push_back(Send(client, own[index], own[index].chr + "-call"));
        });
    }
    for (std::thread& terminal : terminals)
        terminal.join();
    std::vector<Outcome> outcomes;
    for (const std::vector<Outcome>& own : got)
        outcomes.insert(outcomes.end(), own.begin(), own.end());
    return outcomes;
}

void LoadRun(Layout& layout, const Options& options)
{
    std::string policy;
    const std::vector<std::vector<PreparedRequest>> requests = SetUp(layout, options, policy);
    const double signingRate = BareSigningRate(layout, 2000);

    RunningService service(layout, policy);
    const std::vector<Outcome> initial = SendAll(layout, service.Url(), requests, 0, 1);
    std::filesystem::create_directory(layout.Path("answered"));
    const std::string issuer = HolderOf(ReadCertificate(layout.Dv() + "/DV.cvcert"));
    CheckAnswers(initial, issuer, layout.Path("answered"));
    const Clock::time_point start = Clock::now();
    const std::vector<Outcome> renewals = SendAll(layout, service.Url(), requests, 1, SIZE_MAX);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int stopped = service.Stop();
    Require(stopped == 0, "the service ended with status " + std::to_string(stopped));

    CheckAnswers(renewals, issuer, layout.Path("answered"));
    std::vector<Outcome> all = initial;
    all.insert(all.end(), renewals.begin(), renewals.end());
    std::vector<std::string> holders;
    std::vector<std::string> certificates;
    for (const Outcome& outcome : all) {
        holders.push_back(outcome.chr);
        certificates.push_back(outcome.certificates.front());
    }
    Require(Repeated(holders) == 0 && Repeated(certificates) == 0, "an answer was given twice");
    const std::size_t valid = ValidChains(layout, all, layout.Path("answered"));
    Require(valid == all.size(), std::to_string(all.size() - valid) + " certificates do not verify in their chain");
    CheckRegister(layout, all);
    RunTool({layout.kestrum, "audit", "verify"}, layout.Dv(), layout.Log());

    std::vector<double> latencies;
    for (const Outcome& outcome : renewals)
        latencies.push_back(outcome.milliseconds);
    const double throughput = static_cast<double>(renewals.size()) / seconds;
    std::printf("answered      %zu renewals from %d terminals over mutual TLS, all ok_cert_available\n",
                renewals.size(), options.terminals);
    std::printf("verified      %zu certificates in their chain (kestrum-cli verify --dir), none twice; audit verify passed\n", valid);
    std::printf("throughput    %.1f renewals/s (%zu in %.2f s)\n", throughput, renewals.size(), seconds);
    std::printf("bare signing  %.1f signatures/s with the DV's key (ECDSA SHA-256 brainpoolP256r1, one thread)\n",
                signingRate);
    std::printf("ratio         %.2f of the bare signing rate\n", throughput / signingRate);
    std::printf("by quarter    %s\n", RatesByQuarter(renewals, start).c_str());
    std::printf("service CPU   %.1f ms a renewal (%.1f s user and system, initial requests included)\n",
                1000 * service.ProcessorSeconds() / static_cast<double>(renewals.size()), service.ProcessorSeconds());
    std::printf("latency       p50 %.1f ms   p99 %.1f ms   max %.1f ms\n", Percentile(latencies, 0.50),
                Percentile(latencies, 0.99), Percentile(latencies, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Made before the run and left after the failure is told, so that its note comes last.
    std::optional<Layout> layout;
    try {
        const Options options = ReadOptions(argc, argv);
        layout.emplace(options.kestrum);
        LoadRun(*layout, options);
        layout->root.Passed();
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "load_dv_service: " << failure.what() << '\n';
        return 1;
    }
}
