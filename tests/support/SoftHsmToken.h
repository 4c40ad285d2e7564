#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TemporaryDirectory.h"

// A throw-away SoftHSM2 token in a temporary folder: its configuration file is made the
// process's SOFTHSM2_CONF (children started later see it too), and softhsm2-util
// initialises a token with the label and PINs. mechanisms: SoftHSM2's slots.mechanisms
// line ("ALL", or "-CKM_RSA_PKCS_PSS" to take a mechanism away).
class SoftHsmToken {
public:
    static constexpr const char* Module = "/usr/lib/softhsm/libsofthsm2.so";
    static constexpr const char* UserPin = "4711-user";
    static constexpr const char* SecurityOfficerPin = "0815-officer";

    explicit SoftHsmToken(const std::string& label, const std::string& mechanisms = "ALL") : m_label(label)
    {
        std::filesystem::create_directory(m_folder / "tokens");
        std::ofstream(m_folder / "softhsm2.conf") << "directories.tokendir = " << m_folder / "tokens" << "\n"
                                                  << "objectstore.backend = file\n"
                                                  << "log.level = ERROR\n"
                                                  << "slots.mechanisms = " << mechanisms << "\n";
        ::setenv("SOFTHSM2_CONF", (m_folder / "softhsm2.conf").c_str(), 1);
        const std::string command = "softhsm2-util --init-token --free --label '" + label + "' --pin '" + UserPin +
            "' --so-pin '" + SecurityOfficerPin + "' >/dev/null";
        m_ready = std::system(command.c_str()) == 0;
    }

    bool Ready() const { return m_ready; }
    const std::string& Label() const { return m_label; }
    std::string Folder() const { return m_folder.Path(); }

private:
    TemporaryDirectory m_folder;
    std::string m_label;
    bool m_ready = false;
};
