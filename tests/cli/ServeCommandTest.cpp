/*
 * Runs the serve command with a table of argument lists, each wrong in one place, and reads its
 * exit status and error output. One shell command first makes the key pair, certificate, policies
 * and folder that the arguments name, so each row can differ from a sound call in a single value.
 */
#include <string>

#include "cli/CliRunner.h"

namespace {

using ServeCommand = CliTest;

// serve checks everything it is given before it listens: each fault ends it at once with a
// message naming what is wrong, and it never starts listening.
TEST_F(ServeCommand, RefusesToStartOnWrongFiles)
{
    // The certificate is self-signed, so server.pem can stand for both --cert and --ca. other.key
    // is on the same curve as server.key, which leaves the mismatch with the certificate as its
    // only fault. The files are joined by &&, so a step that fails gives a nonzero status and ends
    // the test here. none.conf and the folder missing are deliberately not made.
    ASSERT_EQ(Shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key "
                    "-out server.pem -days 2 -subj /CN=localhost 2>/dev/null && "
                    "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out other.key && "
                    "printf 'initial dv cn=t ISX\\n' > policy.conf && printf 'initial dv t ISX\\n' > bad.conf && "
                    "mkdir folder")
                  .status,
              0);
    const struct {
        const char* arguments;
        // 2 is expected for an argument that is malformed in itself, such as an address without a
        // port, and 1 for a well-formed one whose file or folder cannot be used.
        int status;
        const char* message;
    } cases[] = {
        {"--listen 127.0.0.1 --folder folder --cert server.pem --key server.key --ca server.pem --policy policy.conf",
         2, "--listen: \"127.0.0.1\" is not HOST:PORT"},
        {"--listen 127.0.0.1:0 --folder folder --cert server.pem --key server.key --ca server.pem --policy bad.conf", 1,
         "bad.conf, line 1: the client \"t\" is neither cn=NAME"},
        {"--listen 127.0.0.1:0 --folder folder --cert server.pem --key server.key --ca server.pem --policy none.conf",
         1, "none.conf"},
        {"--listen 127.0.0.1:0 --folder folder --cert policy.conf --key server.key --ca server.pem --policy policy.conf",
         1, "policy.conf holds no PEM certificate"},
        {"--listen 127.0.0.1:0 --folder folder --cert server.pem --key other.key --ca server.pem --policy policy.conf",
         1, "other.key is no PEM private key of server.pem"},
        {"--listen 127.0.0.1:0 --folder folder --cert server.pem --key server.key --ca policy.conf --policy policy.conf",
         1, "policy.conf holds no PEM CA certificates"},
        {"--listen 127.0.0.1:0 --folder missing --cert server.pem --key server.key --ca server.pem --policy policy.conf",
         1, "the folder missing cannot be entered"},
    };
    for (const auto& c : cases) {
        const Result result = Cli(std::string("serve ") + c.arguments);
        // These checks do not stop the loop, so one wrong row still lets the later rows run.
        EXPECT_EQ(result.status, c.status) << c.arguments << '\n' << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << '\n' << result.err;
        EXPECT_EQ(result.err.find("listening"), std::string::npos) << result.err;
    }
}

} // namespace
