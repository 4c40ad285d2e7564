#pragma once

#include <memory>
#include <string>

#include <p11-kit/pkcs11.h>

// A PKCS#11 module loaded from its path and initialised; finalised and unloaded with the
// last holder. Used inside keys/ only: the PKCS#11 types stay here.
class Pkcs11Module {
public:
    // Raises CTokenException 9 when the library cannot be loaded or initialised.
    explicit Pkcs11Module(const std::string& path);
    ~Pkcs11Module();
    Pkcs11Module(const Pkcs11Module&) = delete;
    Pkcs11Module& operator=(const Pkcs11Module&) = delete;

    CK_FUNCTION_LIST& Functions() const { return *m_functions; }

private:
    void* m_library = nullptr;
    CK_FUNCTION_LIST* m_functions = nullptr;
};

// The module of that path, shared by everything that uses it at the same time: a module
// is initialised once per process.
std::shared_ptr<Pkcs11Module> LoadPkcs11Module(const std::string& path);
