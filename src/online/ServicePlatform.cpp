#include "online/ServicePlatform.h"

#include "text/DisplayLanguage.h"

std::optional<std::string> ServicePlatform::ChooseFile(const FileDialogRequest& request)
{
    if (!request.open)
        return m_answers.output;
    return request.previousCertificate ? m_answers.previous : m_answers.request;
}

void ServicePlatform::ShowError(const std::string& text)
{
    m_messages.push_back(text);
}

bool ServicePlatform::AskYesNo(const std::string&, const std::string& caption)
{
    // The service decided to issue before the operation ran; any other question (such as
    // issuing a holder reference again) is answered No.
    if (caption != Translate("Generate certificate"))
        return false;
    if (m_issuing)
        m_issuing();
    return true;
}

bool ServicePlatform::ConfirmOverwrite(const std::vector<std::string>&)
{
    return false;
}
