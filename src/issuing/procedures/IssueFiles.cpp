/*
 * Derives an operation's output paths from the operator's base path by plain suffixing, and cuts a
 * key path down to its file name.
 */
#include "issuing/procedures/IssueFiles.h"

IssueFiles IssueFileNames(IssueOperation operation, const std::string& base, bool rsaFamily, int rsaBits)
{
    if (operation == IssueOperation::GenerateCvca && rsaFamily) {
        // Base "root" with 2048 bits gives root_RSA2048.pkcs8, root_RSA2048.pub and
        // root_RSA2048.cvcert.
        const std::string stem = base + "_RSA" + std::to_string(rsaBits);
        return {stem + ".pkcs8", stem + ".pub", stem + ".cvcert", ""};
    }
    const std::string output = operation == IssueOperation::Request ? base + "_Req.cvcert" : base + ".cvcert";
    return {base + ".pkcs8", base + ".pub", output, ""};
}

std::string KeyFileName(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
