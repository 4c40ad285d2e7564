#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ScriptedPlatform.h"
#include "support/FileContent.h"
#include "support/LocalTime.h"
#include "support/TemporaryDirectory.h"
#include "bytes/ByteString.h"
#include "codec/CVCert.h"
#include "bytes/NullStream.h"
#include "issuing/pages/CertificatePage.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/frontend/ControlValues.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/TrustPointPage.h"
#include "keys/Catalogue.h"
#include "keys/KeyGeneration.h"

// A sheet in a fresh settings directory, with a scripted front end and the controls of the
// four pages held in memory, opened on the CVCA page as the window opens it.
class SheetFixture : public ::testing::Test {
protected:
    static constexpr int CvcaIndex = 0;
    static constexpr int LinkIndex = 1;
    static constexpr int DvIndex = 2;
    static constexpr int IsIndex = 3;

    void SetUp() override { OpenSheet(); }

    // A new sheet on the same settings directory: a restart of the program.
    void OpenSheet()
    {
        m_sheet.reset();
        for (ControlValues& controls : m_controls)
            controls = ControlValues();
        m_sheet = std::make_unique<KestrumSheet>(m_platform, m_directory.Path());
        m_sheet->Open({m_controls[0], m_controls[1], m_controls[2], m_controls[3]});
    }

    KestrumSheet& Sheet() { return *m_sheet; }
    IssuingState& State() { return m_sheet->State; }
    ControlValues& CvcaControls() { return m_controls[0]; }
    ControlValues& LinkControls() { return m_controls[1]; }
    ControlValues& DvControls() { return m_controls[2]; }
    ControlValues& IsControls() { return m_controls[3]; }
    ControlValues& PageControls(int index) { return m_controls[index]; }
    ScriptedPlatform& Ui() { return m_platform; }
    const TemporaryDirectory& Dir() const { return m_directory; }
    std::string SettingsFile() const { return m_directory / "halvern.conf"; }

    // The list position of an algorithm: what the sheet keeps.
    static AlgorithmIndex IndexOf(SignatureAlgorithm algorithm) { return IndexFromAlgorithm(algorithm).value(); }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // The regular files in the directory, the settings file and the register aside.
    std::size_t IssuedFileCount() const
    {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_directory.Path()))
            if (entry.path().filename() != "halvern.conf" && entry.path().filename() != "halvern.register")
                ++count;
        return count;
    }

    // A new EC private key (Brainpool P224R1) named name in the directory; its path.
    std::string NewKeyFile(const std::string& name)
    {
        const std::string path = m_directory / name;
        EXPECT_TRUE(GenerateEcKeyPair(m_sheet->Random(), path, path + ".pub", CurveIdFromName("Brainpool P224R1")));
        return path;
    }

    // A CVCA DECVCATEST1 generated on the CVCA page, valid from now for a year; the page at
    // index is shown afterwards.
    void MakeTrustPoint(int pageIndex, const std::string& algorithm = "ECDSA SHA-224",
                        const std::string& keySize = "Brainpool P224R1")
    {
        ASSERT_TRUE(CvcaControls().SelectItem(IDC_ALGORITHM, algorithm));
        Sheet().CvcaPage().OnAlgorithmChanged();
        ASSERT_TRUE(CvcaControls().SelectItem(IDC_KEY_SIZE, keySize));
        Ui().AnswerFile(Dir() / "DECVCATEST1");
        ASSERT_TRUE(Sheet().CvcaPage().OnGenerate());
        m_cvcaFile = IsEcdsaIndex(State().CVCA.Algorithm) ? Dir() / "DECVCATEST1.cvcert"
                                                          : Dir() / ("DECVCATEST1_RSA" + keySize + ".cvcert");
        ASSERT_TRUE(Sheet().SetActivePage(pageIndex));
    }

    std::string m_cvcaFile;

private:
    TemporaryDirectory m_directory;
    ScriptedPlatform m_platform;
    ControlValues m_controls[KestrumSheet::PageCount];
    std::unique_ptr<KestrumSheet> m_sheet;
};

// A decoded certificate with its own trace stream.
struct DecodedCertificate {
    explicit DecodedCertificate(const ByteString& bytes) : certificate(trace) { certificate.Decode(bytes); }
    NullStream trace;
    CCVCert certificate;
};
