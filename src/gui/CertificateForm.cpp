#include "gui/CertificateForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "issuing/ControlIds.h"

const CertificateFormTexts CertificateForm::Dv = {
    QT_TR_NOOP("CVCA Parameter"),
    QT_TR_NOOP("DV certificate parameter"),
    QT_TR_NOOP("&Generate DV Certificate"),
    IDC_DV_REQUEST,
    QT_TR_NOOP("Generate DV &Request"),
    IDC_DV_FROM_REQUEST,
    QT_TR_NOOP("Generate DV Cert. from Re&quest"),
    IDC_IMPORT_DV_CERT,
    QT_TR_NOOP("&Import DV Certificate..."),
    IDC_DV_IMPORT_KEY,
    true,
};

const CertificateFormTexts CertificateForm::Is = {
    QT_TR_NOOP("DVCA Parameter"),
    QT_TR_NOOP("IS certificate parameter"),
    QT_TR_NOOP("&Generate IS Certificate"),
    IDC_IS_REQUEST,
    QT_TR_NOOP("Generate IS &Request"),
    IDC_IS_FROM_REQUEST,
    QT_TR_NOOP("Generate IS Cert. from Re&quest"),
    IDC_IMPORT_IS_CERT,
    QT_TR_NOOP("&Import IS Certificate"),
    IDC_IS_IMPORT_KEY,
    false,
};

CertificateForm::CertificateForm(const CertificateFormTexts& texts, QWidget* parent) : PageForm(parent)
{
    auto* validity = new QGridLayout;
    AddValidityRows(validity, 0);
    validity->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(Group(tr(texts.parameterFrame), validity));
    right->addWidget(HolderReferenceGroup(0));
    right->addStretch(1);

    std::vector<QWidget*> kinds;
    if (texts.kindChoice) {
        QRadioButton* domestic = MakeRadio(IDC_DOMESTIC_DV, tr("&Domestic DV"));
        QRadioButton* foreign = MakeRadio(IDC_FOREIGN_DV, tr("&Foreign DV"));
        domestic->setChecked(true);
        Controls().AddRadioGroup(IDC_DOMESTIC_DV, {domestic, foreign});
        kinds = {domestic, foreign};
    }
    QGroupBox* authorization = AuthorizationGroup(kinds);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(MakeButton(IDC_GENERATE, tr(texts.generateCertificate)));
    buttons->addWidget(MakeButton(texts.requestId, tr(texts.generateRequest)));
    buttons->addWidget(MakeButton(texts.fromRequestId, tr(texts.fromRequest)));
    buttons->addSpacing(12);
    buttons->addWidget(MakeButton(texts.importCertificateId, tr(texts.importCertificate)));
    buttons->addWidget(MakeButton(texts.importKeyId, tr("Import &Private Key")));
    buttons->addStretch(1);

    auto* page = new QGridLayout(this);
    page->addWidget(IssuerGroup(tr(texts.issuerFrame)), 0, 0);
    page->addLayout(right, 0, 1);
    page->addWidget(authorization, 1, 0, 1, 2);
    page->addLayout(buttons, 0, 2, 3, 1);
    page->setRowStretch(2, 1);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);

    SetTabOrder({IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_COUNTRY, IDC_MNEMONIC, IDC_SERIAL, IDC_KEY_TOKEN, IDC_ACCESS_DG3,
                 IDC_ACCESS_DG4, IDC_DOMESTIC_DV, IDC_FOREIGN_DV, IDC_GENERATE, texts.requestId, texts.fromRequestId,
                 texts.importCertificateId, texts.importKeyId});
}
