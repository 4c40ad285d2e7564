#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "codec/CVReqCert.h"
#include "files/WholeFile.h"
#include "issuing/pages/DVCertificatePage.h"
#include "issuing/pages/ISCertificatePage.h"

// A decoded request with its own trace stream.
struct DecodedRequest {
    explicit DecodedRequest(const ByteString& bytes) : request(trace) { request.Decode(bytes); }
    NullStream trace;
    CCVReqCert request;
};

// A request of the DV or IS page in the full or the older form, with a key of the family of
// the algorithm.
struct RequestFormCase {
    const char* name;
    SignatureAlgorithm algorithm;
    const char* keySize;
    bool full;
};

// Shared steps of the DV, IS and hierarchy tests: DVs and requests made on the DV and IS
// pages under the sheet's trust point, and the OpenPACE tools run in the test's
// directory.
class DVISPageFixture : public SheetFixture {
protected:
    DVCertificatePage& DvPage() { return Sheet().DvPage(); }
    ISCertificatePage& IsPage() { return Sheet().IsPage(); }

    // A DV certificate generated on the DV page at the proposed serial and dates; the page
    // at index is shown afterwards.
    void MakeDv(const std::string& base, int pageIndex)
    {
        ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
        Ui().AnswerFile(Dir() / base);
        ASSERT_TRUE(DvPage().OnGenerateCertificate());
        ASSERT_TRUE(Ui().Messages().empty()) << Ui().Messages().front().text;
        ASSERT_TRUE(Sheet().SetActivePage(pageIndex));
    }

    // The request written by a request button of the page at index for the base name.
    template <typename Page>
    void MakeRequest(Page& page, const std::string& base)
    {
        Ui().AnswerFile(Dir() / base);
        ASSERT_TRUE(page.OnGenerateRequest());
        ASSERT_TRUE(Ui().Messages().empty()) << Ui().Messages().front().text;
    }

    // Writes a plain request of the page in the form of c as base_Req.cvcert and checks it:
    // the full form names car and carries an EC key's curve, and OpenPACE verifies its inner
    // signature; the older form has neither, and OpenPACE cannot check an EC signature then.
    template <typename Page>
    void ExpectRequestForm(Page& page, ControlValues& controls, const RequestFormCase& c, const std::string& base,
                           const std::string& car)
    {
        controls.SetCheck(IDC_REQUEST_FULL_FORM, c.full);
        MakeRequest(page, base);
        const std::string file = base + "_Req.cvcert";
        DecodedRequest written(ReadBytes(Dir() / file));
        EXPECT_EQ(written.request.GetCAR(), c.full ? car : "") << c.name;
        EXPECT_EQ(written.request.GetOuterCAR(), "") << c.name;
        EXPECT_EQ(written.request.PublicKey().IsPointOnly(), IsEcdsaAlgorithm(c.algorithm) && !c.full) << c.name;
        EXPECT_EQ(OpenPaceVerifiesRequest(file), c.full || IsRsaAlgorithm(c.algorithm)) << c.name << "\n" << m_output;
    }

    // Runs a certificate-from-request on the request file. previous answers the dialog of
    // the previous certificate (nothing: cancel), answer the question (nothing: it must not
    // be asked), target the save dialog after Yes (nothing: cancel).
    template <typename Page>
    bool FromRequest(Page& page, const std::string& request, const std::vector<std::optional<std::string>>& previous = {},
                     std::optional<bool> answer = std::nullopt, const std::optional<std::string>& target = std::nullopt)
    {
        Ui().ClearRecords();
        Ui().AnswerFile(request);
        for (const std::optional<std::string>& path : previous)
            Ui().AnswerFile(path);
        if (answer)
            Ui().AnswerYesNo(*answer);
        if (answer == true)
            Ui().AnswerFile(target);
        const bool completed = page.OnCertificateFromRequest();
        EXPECT_TRUE(Ui().AllAnswersUsed());
        return completed;
    }

    // Types a validity into a page's date fields.
    static void SetDates(ControlValues& controls, std::int64_t effective, std::int64_t expiry)
    {
        controls.SetDate(IDC_EFFECTIVE_DATE, effective);
        controls.SetDate(IDC_EXPIRY_DATE, expiry);
    }

    // A validity the generate button refuses before any dialog, with the message it shows.
    struct RefusedDates {
        std::int64_t effective, expiry;
        int message;
    };
    template <typename Page>
    void ExpectRefused(Page& page, ControlValues& controls, const std::vector<RefusedDates>& cases)
    {
        for (const RefusedDates& c : cases) {
            Ui().ClearRecords();
            SetDates(controls, c.effective, c.expiry);
            EXPECT_FALSE(page.OnGenerateCertificate());
            EXPECT_EQ(Ui().MessageIds(), std::vector<int>{c.message}) << c.effective << " " << c.expiry;
            EXPECT_TRUE(Ui().FileRequests().empty());
        }
    }

    // The summary of the question or of the refusal, whichever was shown.
    std::string Shown()
    {
        if (!Ui().Questions().empty())
            return Ui().Questions().back().text;
        return Ui().Messages().empty() ? std::string() : Ui().Messages().back().text;
    }

    static void FlipByte(const std::string& path, std::size_t fromEnd)
    {
        ByteString bytes = ReadBytes(path);
        bytes[bytes.size() - 1 - fromEnd] ^= 0x01;
        ASSERT_TRUE(WriteWholeFile(bytes, path));
    }

    // The value of the discretionary data object of a certificate's holder authorization.
    static std::uint8_t RightsByte(const CCVCert& certificate)
    {
        const ByteString value = certificate.HolderAuth().Encode();
        return value[value.size() - 1];
    }

    // Runs a shell command in the test directory; its exit status, output in m_output.
    int Run(const std::string& command)
    {
        const std::string output = Dir() / "tool.out";
        const std::string line = "cd '" + Dir().Path() + "' && " + command + " > '" + output + "' 2>&1";
        const int status = std::system(line.c_str());
        const ByteString text = ReadBytes(output);
        m_output.assign(text.begin(), text.end());
        return status;
    }

    // cvc-print with the issuer certificates of anchors, each named by its holder reference.
    bool OpenPaceVerifies(const std::string& certificate)
    {
        return Run("cvc-print --cvc-dir '" + m_anchors + "' --cvc '" + certificate + "'") == 0 &&
               m_output.find("certificate verified") != std::string::npos;
    }
    // cvc-print --csr on a plain request: whether it verifies the inner signature.
    bool OpenPaceVerifiesRequest(const std::string& request)
    {
        return Run("cvc-print --csr '" + request + "'") == 0 &&
               m_output.find("certificate request verified") != std::string::npos;
    }
    void AddAnchor(const std::string& certificate, const std::string& holderReference)
    {
        if (m_anchors.empty()) {
            m_anchors = Dir() / "anchors";
            std::filesystem::create_directory(m_anchors);
        }
        std::filesystem::copy_file(certificate, m_anchors + "/" + holderReference);
    }

    // "YYMMDD" of a day, as cvc-create takes its dates.
    static std::string OpenPaceDate(int year, int month, int day)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, month, day);
        return text;
    }

    // An OpenPACE CVCA "op_cvca.cvcert" with the key "op_cvca.pkcs8" made by OpenSSL (EC:
    // brainpoolP256r1, RSA: 1024 bits), valid until the end of 2099.
    void OpenPaceCvca(const std::string& family, const std::string& scheme)
    {
        const std::string key = family == "EC"
            ? "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 -pkeyopt ec_param_enc:explicit"
            : "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024";
        ASSERT_EQ(Run(key + " -outform DER -out op_cvca.pkcs8"), 0) << m_output;
        ASSERT_EQ(Run("cvc-create --role=cvca --type=is --read-finger --read-iris --chr=DEOPCVCA00001 --expires=991231 "
                      "--sign-with=op_cvca.pkcs8"
                      " --scheme=" + scheme + " --out-cert=op_cvca.cvcert"),
                  0)
            << m_output;
    }
    // An OpenPACE certificate "name.cvcert" with a new key "name.pkcs8", signed by the
    // holder of "signer.cvcert" and "signer.pkcs8"; the path of the certificate.
    std::string OpenPaceIssue(const std::string& signer, const std::string& name, const std::string& role,
                              const std::string& chr, const std::string& expires, const std::string& scheme,
                              const std::string& rights)
    {
        EXPECT_EQ(Run("cvc-create --role=" + role + " --chr=" + chr + " --expires=" + expires + " --sign-with=" +
                      signer + ".pkcs8 --sign-as=" + signer + ".cvcert --scheme=" + scheme + " " + rights +
                      " --out-cert=" + name + ".cvcert --out-key=" + name + ".pkcs8"),
                  0)
            << m_output;
        return Dir() / (name + ".cvcert");
    }

    std::string m_anchors;
    std::string m_output;
};

