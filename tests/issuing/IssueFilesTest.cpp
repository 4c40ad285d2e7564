/*
 * Checks two pure string functions, one that cuts a path down to its file name and one that
 * derives the key and certificate paths from a chosen base.
 */
#include <string>

#include <gtest/gtest.h>

#include "issuing/procedures/IssueFiles.h"

namespace {

TEST(KeyFileName, TakesThePartAfterTheLastSlash)
{
    EXPECT_EQ(KeyFileName("/home/ca/keys/DECVCATEST1.pkcs8"), "DECVCATEST1.pkcs8");
    EXPECT_EQ(KeyFileName("DECVCATEST1.pkcs8"), "DECVCATEST1.pkcs8");
    // A backslash is no separator here, so the whole text comes back.
    EXPECT_EQ(KeyFileName("C:\\k\\DECA1.pkcs8"), "C:\\k\\DECA1.pkcs8");
    EXPECT_EQ(KeyFileName(""), "");
    // Nothing follows the last slash, so the name is empty.
    EXPECT_EQ(KeyFileName("/keys/"), "");
}

TEST(IssueFileNames, FollowTheOperationAndFamily)
{
    struct Case {
        IssueOperation operation;
        bool rsa;
        int bits;
        const char* privateKey;
        const char* publicKey;
        const char* output;
    };
    // The key size enters the names for an RSA trust point alone: 2048 bits give _RSA2048 on all
    // three files. A request marks just its output with _Req, and its key files keep the plain
    // base.
    const Case cases[] = {
        {IssueOperation::GenerateCvca, true, 2048, "/k/DECA1_RSA2048.pkcs8", "/k/DECA1_RSA2048.pub",
         "/k/DECA1_RSA2048.cvcert"},
        {IssueOperation::GenerateCvca, false, 0, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1.cvcert"},
        {IssueOperation::Generate, true, 2048, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1.cvcert"},
        {IssueOperation::Request, true, 1024, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1_Req.cvcert"},
        {IssueOperation::Request, false, 0, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1_Req.cvcert"},
    };
    for (const Case& c : cases) {
        const IssueFiles files = IssueFileNames(c.operation, "/k/DECA1", c.rsa, c.bits);
        EXPECT_EQ(files.privateKey, c.privateKey);
        EXPECT_EQ(files.publicKey, c.publicKey);
        EXPECT_EQ(files.output, c.output);
    }
    // The base is taken as chosen: no extension is added or removed.
    EXPECT_EQ(IssueFileNames(IssueOperation::Generate, "/ca/X.cvcert", false, 0).output, "/ca/X.cvcert.cvcert");
}

} // namespace
