/*
 * Loads a PKCS#11 library, fetches its function table and initialises it, and undoes this in
 * reverse order on destruction. Callers share one instance per path text through a locked table.
 */
#include "keys/Pkcs11Module.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "errors/ExceptionTmpl.h"

using halvern::CTokenException;

Pkcs11Module::Pkcs11Module(const std::string& path)
{
    m_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::ModuleNotLoaded).AddParameter(path);
    const auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(::dlsym(m_library, "C_GetFunctionList"));
    CK_C_INITIALIZE_ARGS arguments{};
    arguments.flags = CKF_OS_LOCKING_OK;
    // The destructor does not run when a constructor throws, so each failure from here on closes
    // the library itself.
    if (!getFunctionList || getFunctionList(&m_functions) != CKR_OK || !m_functions) {
        ::dlclose(m_library);
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::ModuleNotLoaded).AddParameter(path);
    }
    const CK_RV initialised = m_functions->C_Initialize(&arguments);
    // A module that something else in the process has already initialised is usable as it is.
    if (initialised != CKR_OK && initialised != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        ::dlclose(m_library);
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::ModuleNotLoaded).AddParameter(path);
    }
}

Pkcs11Module::~Pkcs11Module()
{
    m_functions->C_Finalize(nullptr);
    ::dlclose(m_library);
}

std::shared_ptr<Pkcs11Module> LoadPkcs11Module(const std::string& path)
{
    static std::mutex mutex;
    // Weak pointers, so that the table does not keep a module loaded after its last holder.
    static std::map<std::string, std::weak_ptr<Pkcs11Module>> loaded;
    // Held until the new module is stored, so that two threads asking for one path do not both
    // load it.
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Pkcs11Module> module = loaded[path].lock();
    if (!module) {
        module = std::make_shared<Pkcs11Module>(path);
        loaded[path] = module;
    }
    return module;
}
