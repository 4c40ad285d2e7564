/*
 * Builds the DV page or the IS page from one constructor, driven by a table of texts and control
 * ids. The constructor makes the controls group by group, places the frames in a grid, sets the
 * tab order and ends by showing the texts for an inspection system. ShowTerminalType later
 * rewrites the captions of the terminal page, finding the buttons by the ids of the same table,
 * and shows or hides the extensions frame. The form keeps only a reference to its table, so the
 * table must outlive it, as the two static ones do.
 */
#include "gui/CertificateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "issuing/frontend/ControlIds.h"

// The values are positional and must follow the field order of CertificateFormTexts; the two flags
// at the end are kindChoice and terminal. QT_TR_NOOP only marks a text for translation: tr() looks
// it up when the form is built.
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
    false,
};

// A text here that names the terminal holds the capitals "IS", which TerminalText replaces. A
// translation has to keep them, or the caption stays the same for every type.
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
    true,
};

namespace {

// A text of the terminal page with the type's short name in place of "IS".
QString TerminalText(const char* text, TerminalType type)
{
    // The replacement runs on the translated text and is case-sensitive, so the "is" in an
    // ordinary word stays. With the short name AT, "&Generate IS Certificate" becomes "&Generate
    // AT Certificate".
    return CertificateForm::tr(text).replace(QStringLiteral("IS"), QString::fromLatin1(InfoOf(type).shortName));
}

} // namespace

CertificateForm::CertificateForm(const CertificateFormTexts& texts, QWidget* parent) : PageForm(parent), m_texts(texts)
{
    auto* validity = new QGridLayout;
    AddValidityRows(validity, 0);
    validity->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    m_parameterFrame = Group(tr(texts.parameterFrame), validity);
    right->addWidget(m_parameterFrame);
    right->addWidget(HolderReferenceGroup());
    right->addStretch(1);

    // Stays empty on the page without the choice; AuthorizationGroup then gets no radio buttons to
    // place.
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
    QCheckBox* fullForm = MakeCheck(IDC_REQUEST_FULL_FORM, tr("Request &with CAR and domain parameters"));
    fullForm->setToolTip(tr("The request names the expected issuer and carries the curve of an EC key, so that "
                            "peers can check it; without: the older form"));
    buttons->addWidget(fullForm);
    buttons->addWidget(MakeButton(IDC_SEND_TO_SERVICE, tr("Send request to ser&vice...")));
    buttons->addWidget(MakeButton(texts.fromRequestId, tr(texts.fromRequest)));
    buttons->addSpacing(12);
    buttons->addWidget(MakeButton(texts.importCertificateId, tr(texts.importCertificate)));
    buttons->addWidget(MakeButton(texts.importKeyId, tr("Import &Private Key")));
    buttons->addStretch(1);

    auto* page = new QGridLayout(this);
    page->addWidget(IssuerGroup(tr(texts.issuerFrame)), 0, 0);
    page->addLayout(right, 0, 1);
    page->addWidget(authorization, 1, 0, 1, 2);
    // On the DV page m_extensions stays null, so code that uses it must first check the terminal
    // flag, as ShowTerminalType does.
    if (texts.terminal) {
        m_extensions = ExtensionsGroup();
        page->addWidget(m_extensions, 2, 0, 1, 2);
    }
    // The buttons fill column 2 beside rows 0 to 3. Row 3 holds no frame and takes the spare
    // height, which keeps the frames together at the top.
    page->addLayout(buttons, 0, 2, 4, 1);
    page->setRowStretch(3, 1);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);

    // One list serves both pages, so it also names controls that this constructor makes only on
    // one of them: the two DV kinds on the DV page, the description and sector fields on the IS
    // page.
    SetTabOrder({IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_COUNTRY, IDC_MNEMONIC, IDC_SERIAL, IDC_KEY_TOKEN, IDC_ACCESS_DG3,
                 IDC_ACCESS_DG4, IDC_DOMESTIC_DV, IDC_FOREIGN_DV, IDC_GENERATE, texts.requestId, IDC_REQUEST_FULL_FORM,
                 IDC_SEND_TO_SERVICE, texts.fromRequestId,
                 texts.importCertificateId, texts.importKeyId, IDC_DESC_TERMS, IDC_DESC_ISSUER_NAME,
                 IDC_DESC_ISSUER_URL, IDC_DESC_SUBJECT_NAME, IDC_DESC_SUBJECT_URL, IDC_SECTOR_KEY1, IDC_SECTOR_KEY2});
    // Has to come after the controls are made, since it looks up the buttons and hides the
    // extensions frame.
    ShowTerminalType(TerminalType::InspectionSystem);
}

QGroupBox* CertificateForm::ExtensionsGroup()
{
    const struct {
        int id;
        const char* label;
        const char* hint;
    } fields[] = {
        {IDC_DESC_TERMS, QT_TR_NOOP("Terms of &usage"), QT_TR_NOOP("a .txt, .html or .pdf file; empty: no description")},
        {IDC_DESC_ISSUER_NAME, QT_TR_NOOP("Issuer name"), ""},
        {IDC_DESC_ISSUER_URL, QT_TR_NOOP("Issuer URL"), ""},
        {IDC_DESC_SUBJECT_NAME, QT_TR_NOOP("Subject name"), ""},
        {IDC_DESC_SUBJECT_URL, QT_TR_NOOP("Subject URL"), ""},
        {IDC_SECTOR_KEY1, QT_TR_NOOP("Sector key 1"), QT_TR_NOOP("the first sector public key file; empty: no sector")},
        {IDC_SECTOR_KEY2, QT_TR_NOOP("Sector key 2"), QT_TR_NOOP("the second sector public key file")},
    };
    auto* grid = new QGridLayout;
    int index = 0;
    for (const auto& field : fields) {
        QLineEdit* edit = MakeEdit(field.id);
        if (*field.hint)
            edit->setPlaceholderText(tr(field.hint));
        // Two columns of label and field.
        auto* caption = new QLabel(tr(field.label));
        // The buddy makes the caption's shortcut work: Alt+U moves the focus to the field for the
        // terms of usage.
        caption->setBuddy(edit);
        // The first four entries fill columns 0 and 1, the rest columns 2 and 3. Index 5, the
        // first sector key, lands in row 1 with its label in column 2 and its field in column 3.
        grid->addWidget(caption, index % 4, 2 * (index / 4));
        grid->addWidget(edit, index % 4, 2 * (index / 4) + 1);
        ++index;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return Group(tr("Certificate Extensions"), grid);
}

void CertificateForm::ShowTerminalType(TerminalType type)
{
    PageForm::ShowTerminalType(type);
    if (!m_texts.terminal)
        return;
    // The captions are made afresh from the table and not from what is shown: once "IS" has been
    // replaced, a second change of type would find nothing to replace.
    m_parameterFrame->setTitle(TerminalText(m_texts.parameterFrame, type));
    const std::pair<int, const char*> buttons[] = {
        {IDC_GENERATE, m_texts.generateCertificate},
        {m_texts.requestId, m_texts.generateRequest},
        {m_texts.fromRequestId, m_texts.fromRequest},
        {m_texts.importCertificateId, m_texts.importCertificate},
    };
    for (const auto& [id, text] : buttons)
        ControlAs<QPushButton>(id)->setText(TerminalText(text, type));
    // Hiding the frame does not clear its fields; what was typed there is still in the controls.
    m_extensions->setVisible(type != TerminalType::InspectionSystem);
}
