#pragma once

#include "gui/PageForm.h"

class QGroupBox;

// What tells the DV and the IS form apart: the frame titles, the button texts and
// whether the form chooses between a domestic and a foreign holder.
struct CertificateFormTexts {
    const char* issuerFrame;
    const char* parameterFrame;
    const char* generateCertificate;
    int requestId;
    const char* generateRequest;
    int fromRequestId;
    const char* fromRequest;
    int importCertificateId;
    const char* importCertificate;
    int importKeyId;
    bool kindChoice;
    // The terminal page: its texts name the hierarchy's terminal type, and in an AT or ST
    // hierarchy it offers the certificate description and the terminal sector.
    bool terminal;
};

// Dialogs 132 and 133, the DV and IS pages: the issuer shown read-only, the next
// certificate's holder reference, rights and validity, and the five operations.
class CertificateForm : public PageForm {
    Q_OBJECT
public:
    static const CertificateFormTexts Dv;
    static const CertificateFormTexts Is;

    explicit CertificateForm(const CertificateFormTexts& texts, QWidget* parent = nullptr);

    void ShowTerminalType(TerminalType type) override;

private:
    // "Certificate Extensions": the description's terms, names and URLs, the sector keys.
    QGroupBox* ExtensionsGroup();

    const CertificateFormTexts& m_texts;
    QGroupBox* m_parameterFrame = nullptr;
    QGroupBox* m_extensions = nullptr;
};
