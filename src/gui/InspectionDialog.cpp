/*
 * Turns the results of an inspection into rows of a two-column tree. Both public constructors
 * first delegate to the private one, which builds the window with an empty tree, and then add
 * their rows from top to bottom, so the order of the calls is the order shown. AddRow makes the
 * rows and returns the new item, under which the other Add methods hang their details. The
 * verdicts come ready-made in the description or the chain; here they are only put into words. The
 * tree is expanded at the end, when its rows exist.
 */
#include "gui/InspectionDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "text/DisplayLanguage.h"
#include "gui/DatePicker.h"
#include "issuing/display/DisplayText.h"

InspectionDialog::InspectionDialog(const QString& title, QWidget* parent) : QDialog(parent), m_tree(new QTreeWidget)
{
    setWindowTitle(title);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Field"), tr("Value")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // A Close button has the reject role, so the box emits rejected() for it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The layout belongs to the dialog, so the tree and the buttons added to it become the
    // dialog's children and are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(720, 520);
}

InspectionDialog::InspectionDialog(const CertificateDescription& d, QWidget* parent)
    : InspectionDialog(tr("Details"), parent)
{
    AddRow(tr("File"), EscapeText(d.file));
    if (d.error)
        AddRow(tr("Error"), d.error.Reason());
    // For an unknown kind the dialog ends after the file name and the error, if there is one.
    if (d.kind == CertificateDescription::Kind::Unknown) {
        m_tree->expandAll();
        return;
    }
    const bool certificate = d.kind == CertificateDescription::Kind::Certificate;
    AddRow(tr("Kind"), (certificate ? tr("certificate") : tr("request")).toStdString());
    AddRow(tr("Profile"), std::to_string(d.profile));
    AddRow(tr("Holder (CHR)"), EscapeText(d.chr));
    // A certificate shows this row even when the CAR is empty; a request shows it only when it
    // names an issuer.
    if (certificate || !d.car.empty())
        AddRow(tr("Issuer (CAR)"), EscapeText(d.car));
    if (certificate) {
        AddRow(tr("Role"), ShownRoleName(d.role, d.terminalType));
        AddRights(d.terminalType, d.rights);
        AddRow(tr("Valid from"), DatePicker::DayText(d.effective).toStdString());
        AddRow(tr("Valid until"), DatePicker::DayText(d.expiry).toStdString());
    }
    AddKey(d.publicKey);
    AddExtensions(d.extensions);
    if (d.descriptionFile)
        AddDescriptionFile(*d.descriptionFile);
    AddRow(tr("Signature length"), tr("%1 bytes").arg(d.signatureLength).toStdString());
    if (certificate) {
        AddSignature(tr("Signature"), d.signature);
    } else {
        // The inner signature of a request has only a verdict. The outer one is shown only when
        // there is an outer CAR, and then with the issuer it was checked against and the reason.
        AddRow(tr("Inner signature"), Translate(VerdictWord(d.innerSignature)));
        if (d.outerCar) {
            AddRow(tr("Outer CAR"), EscapeText(*d.outerCar));
            AddSignature(tr("Outer signature"), d.outerSignature);
        }
    }
    m_tree->expandAll();
}

InspectionDialog::InspectionDialog(const ChainResult& chain, QWidget* parent) : InspectionDialog(tr("Chain"), parent)
{
    const QString verdict = chain.valid ? tr("valid at %1") : chain.NotYetValid() ? tr("not yet valid at %1") : tr("not valid at %1");
    AddRow(tr("Chain"), verdict.arg(DatePicker::MomentText(chain.at)).toStdString());
    for (const ChainLink& link : chain.certificates) {
        // A link that could not be decoded keeps its place in the chain, with "?" for its name.
        // The rows for role, issuer, validity and signature are left out; the verdict and the
        // findings are still shown.
        QTreeWidgetItem* item = AddRow(QString::fromStdString(link.decoded ? EscapeText(link.chr) : "?"), EscapeText(link.file));
        if (link.decoded) {
            AddRow(tr("Role"), ShownRoleName(link.role, link.terminalType), item);
            AddRow(tr("Issuer (CAR)"), EscapeText(link.car), item);
            // The three values go into one arg() call, which fills the places in a single pass, so
            // nothing inside a value can be taken for a place marker.
            AddRow(tr("Validity"),
                   tr("%1 to %2 (%3)")
                       .arg(DatePicker::DayText(link.effective), DatePicker::DayText(link.expiry),
                            QString::fromStdString(Translate(ValidityWord(link.validityAt))))
                       .toStdString(),
                   item);
            AddRow(tr("Signature"), Translate(VerdictWord(link.signature)), item);
        }
        AddRow(tr("Verdict"), Translate(LinkVerdictWord(VerdictOf(link))), item);
        for (const std::string& finding : link.findings)
            AddRow(tr("Finding"), finding, item);
    }
    m_tree->expandAll();
}

QTreeWidgetItem* InspectionDialog::AddRow(const QString& field, const std::string& value, QTreeWidgetItem* under)
{
    const QStringList texts{field, QString::fromStdString(value)};
    // The parent passed to the constructor both places the row and owns it; without one the row
    // goes to the top level of the tree.
    auto* item = under ? new QTreeWidgetItem(under, texts) : new QTreeWidgetItem(m_tree, texts);
    item->setToolTip(1, texts[1]);
    return item;
}

void InspectionDialog::AddRights(TerminalType type, RightBits rights)
{
    // The rights are collected first because their number stands in the parent row, which must
    // exist before its children. Two rights held give a row "2" with two rows below it. A bit that
    // RightsOf(type) does not list is neither counted nor shown.
    std::vector<TerminalRight> held;
    for (const TerminalRight& right : RightsOf(type))
        if (rights & RightBit(right.bit))
            held.push_back(right);
    QTreeWidgetItem* item = AddRow(tr("Rights"), held.empty() ? tr("none").toStdString() : std::to_string(held.size()));
    for (const TerminalRight& right : held)
        AddRow(QString::fromStdString(Translate(right.text)), right.option, item);
}

void InspectionDialog::AddKey(const PublicKeyDescription& key)
{
    QTreeWidgetItem* item = AddRow(tr("Public key"), tr("%1, %2 bits").arg(QString::fromStdString(AlgorithmName(key.algorithm))).arg(key.bits).toStdString());
    // A modulus marks a key without curve data: its modulus and exponent are shown and the rows
    // for curve, domain parameters and point are skipped.
    if (!key.modulus.empty()) {
        AddRow(tr("Modulus"), key.modulus, item);
        AddRow(tr("Exponent"), key.exponent, item);
        return;
    }
    // Three cases: no value leaves the row out, 0 means a curve that is not in the catalogue, and
    // another id is shown by its name.
    if (key.curve)
        AddRow(tr("Curve"),
               ((*key.curve == 0 ? tr("not in the catalogue") : QString::fromStdString(CurveNameFromId(*key.curve))) +
                (key.curveFromIssuer ? tr(" (the issuer's)") : QString()))
                   .toStdString(),
               item);
    AddRow(tr("Domain parameters"), (key.domainParameters ? tr("in the key") : tr("not in the key")).toStdString(), item);
    AddRow(tr("Point"), key.point, item);
}

namespace {

// The names of an extension and of its data objects as the window shows them.
struct ExtensionNames {
    const char* name; // as ExtensionName gives it
    const char* shown;
    const char* first;  // data object 0x80
    const char* second; // data object 0x81
};
// The first text of an entry is compared with the extension's name and must stay untranslated. The
// others are only marked here, with the dialog's class as context because the table stands outside
// it, and are translated when shown. A null text means that the data object has no name of its
// own.
const ExtensionNames KnownExtensions[] = {
    {"Certificate Description", QT_TRANSLATE_NOOP("InspectionDialog", "Certificate description"),
     QT_TRANSLATE_NOOP("InspectionDialog", "Hash of the description"), nullptr},
    {"Terminal Sector", QT_TRANSLATE_NOOP("InspectionDialog", "Terminal sector"),
     QT_TRANSLATE_NOOP("InspectionDialog", "Hash of the first sector key"),
     QT_TRANSLATE_NOOP("InspectionDialog", "Hash of the second sector key")},
};

const ExtensionNames* NamesOf(const std::string& name)
{
    // An exact comparison; null tells the caller that the extension is not in the table.
    for (const ExtensionNames& names : KnownExtensions)
        if (name == names.name)
            return &names;
    return nullptr;
}

QString ObjectName(const ExtensionNames* names, std::uint16_t tag)
{
    // An unknown extension, another tag or a null entry in the table all lead to the general name
    // with the tag in at least two upper-case hex digits. Tag 0x81 of a certificate description,
    // for example, becomes "Data object 81".
    const char* known = !names ? nullptr : tag == 0x80 ? names->first : tag == 0x81 ? names->second : nullptr;
    return known ? InspectionDialog::tr(known)
                 : InspectionDialog::tr("Data object %1").arg(QStringLiteral("%1").arg(tag, 2, 16, QLatin1Char('0')).toUpper());
}

} // namespace

void InspectionDialog::AddExtensions(const std::vector<ExtensionDescription>& extensions)
{
    if (extensions.empty())
        return;
    QTreeWidgetItem* all = AddRow(tr("Extensions"), std::to_string(extensions.size()));
    for (const ExtensionDescription& extension : extensions) {
        const ExtensionNames* names = NamesOf(extension.name);
        // An extension without an entry is not dropped: it is shown as unknown with its object
        // identifier, and its data objects go by their tags.
        QTreeWidgetItem* item = AddRow(names ? tr(names->shown) : tr("Unknown extension"), extension.oid, all);
        for (const auto& object : extension.objects)
            AddRow(ObjectName(names, object.first), object.second, item);
    }
}

void InspectionDialog::AddDescriptionFile(const DescriptionFileCheck& check)
{
    QTreeWidgetItem* item = AddRow(tr("Description file"), EscapeText(check.file));
    AddRow(tr("Hash"), Translate(VerdictWord(check.hash)), item);
    // Without a decoded document only the file name and the verdict on the hash are shown.
    if (!check.document)
        return;
    const DescriptionDocument& document = *check.document;
    // Empty values get no row. Terms in PDF are given by their size, since their bytes are not
    // readable text, so even empty ones would show as "0 bytes of PDF"; terms in other formats are
    // shown as escaped text.
    const std::pair<QString, std::string> fields[] = {
        {tr("Format"), document.format},
        {tr("Issuer name"), EscapeUtf8Text(document.issuerName)},
        {tr("Issuer URL"), EscapeUtf8Text(document.issuerUrl)},
        {tr("Subject name"), EscapeUtf8Text(document.subjectName)},
        {tr("Subject URL"), EscapeUtf8Text(document.subjectUrl)},
        {tr("Terms of usage"), document.format == "PDF" ? tr("%1 bytes of PDF").arg(document.terms.size()).toStdString()
                                                          : EscapeUtf8Text(document.terms.ToText())},
    };
    for (const auto& field : fields)
        if (!field.second.empty())
            AddRow(field.first, field.second, item);
}

void InspectionDialog::AddSignature(const QString& field, const SignatureCheck& check)
{
    QTreeWidgetItem* item = AddRow(field, Translate(VerdictWord(check.verdict)));
    // The addition marks an issuer other than the one the CAR names, so that the verdict is read
    // with that in mind. Both rows below the verdict appear only when there is something to tell.
    if (check.issuer)
        AddRow(tr("Checked against"), EscapeText(*check.issuer) + (check.carMatches ? QString() : tr(" (not the CAR)")).toStdString(), item);
    if (!check.reason.empty())
        AddRow(tr("Reason"), check.reason, item);
}
