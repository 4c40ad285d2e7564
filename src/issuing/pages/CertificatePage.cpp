/*
 * Gives the pages their common exchange with the controls: UpdateData sets the direction, then the
 * page's one binding function, DoDataExchange, reads or writes every field by it. Leaving and
 * applying both read the controls and pass on a refusal as false. The list helpers offer the
 * catalogue's algorithms and key sizes.
 */
#include "issuing/pages/CertificatePage.h"

#include <algorithm>
#include <stdexcept>

#include "issuing/frontend/ControlIds.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/PageLists.h"
#include "keys/Catalogue.h"

CertificatePage::CertificatePage(KestrumSheet& sheet, int dialogId, std::string caption)
    : m_sheet(sheet), m_dialogId(dialogId), m_caption(std::move(caption))
{
}

CertificatePage::~CertificatePage() = default;

void CertificatePage::OnInitDialog()
{
    Controls().ResetList(IDC_COUNTRY, CountryCodes());
}

bool CertificatePage::OnKillActive()
{
    return UpdateData(true);
}

bool CertificatePage::OnApply()
{
    return OnKillActive();
}

bool CertificatePage::UpdateData(bool saveAndValidate)
{
    DataExchange& dx = Controls();
    dx.SetSaving(saveAndValidate);
    return DoDataExchange(dx);
}

DataExchange& CertificatePage::Controls()
{
    if (m_controls == nullptr)
        throw std::logic_error("the page " + m_caption + " has no controls attached");
    return *m_controls;
}

void CertificatePage::FillAlgorithmLists(int algorithmListId)
{
    // In catalogue order: the settings keep the position.
    Controls().ResetListInOrder(algorithmListId, AlgorithmNames());
    Controls().ResetList(IDC_KEY_SIZE, ResourceKeySizes());
}

void CertificatePage::ShowKeySizes(SignatureAlgorithm algorithm)
{
    Controls().ResetList(IDC_KEY_SIZE, KeySizesFor(algorithm));
}

// Keeps a choice valid when the algorithm changes: "2048" carried over to an ECDSA algorithm is
// not among its curve names, so "Brainpool P256R1" takes its place, or the first offered curve if
// the algorithm cannot sign with that one. An empty list still gives the default, since there is
// no front element to take.
std::string CertificatePage::OfferedKeySize(SignatureAlgorithm algorithm, const std::string& keySize)
{
    const std::vector<std::string> sizes = KeySizesFor(algorithm);
    if (std::find(sizes.begin(), sizes.end(), keySize) != sizes.end())
        return keySize;
    const std::string familyDefault = IsEcdsaAlgorithm(algorithm) ? "Brainpool P256R1" : "1024";
    return CanSign(algorithm, familyDefault) || sizes.empty() ? familyDefault : sizes.front();
}

Platform& CertificatePage::GetPlatform()
{
    return m_sheet.GetPlatform();
}
