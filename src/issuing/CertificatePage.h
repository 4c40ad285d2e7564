#pragma once

class DataExchange;
class KestrumSheet;
class Platform;

// The common base of the four pages: the sheet they share, their dialog number and the
// controls the front end attaches.
class CertificatePage {
public:
    CertificatePage(KestrumSheet& sheet, int dialogId);
    virtual ~CertificatePage();
    CertificatePage(const CertificatePage&) = delete;
    CertificatePage& operator=(const CertificatePage&) = delete;

    int GetDialogId() const { return m_dialogId; }
    // The front end attaches the page's controls before the sheet opens.
    void AttachControls(DataExchange& controls) { m_controls = &controls; }

    // Activation: fill the fields from the sheet and write them to the controls.
    virtual void OnSetActive() = 0;
    // Leave: read the controls; false refuses to leave the page.
    virtual bool OnKillActive();
    // One line per control of the page's binding table.
    virtual bool DoDataExchange(DataExchange& dx) = 0;

protected:
    // Reads the controls into the fields (true) or writes the fields to the controls (false).
    bool UpdateData(bool saveAndValidate);
    DataExchange& Controls();
    Platform& GetPlatform();

    KestrumSheet& m_sheet;

private:
    int m_dialogId;
    DataExchange* m_controls = nullptr;
};
