#include "gui/InspectionDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "issuing/DisplayText.h"
#include "issuing/RegisterRecords.h"

InspectionDialog::InspectionDialog(const QString& title, QWidget* parent) : QDialog(parent), m_tree(new QTreeWidget)
{
    setWindowTitle(title);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Field"), tr("Value")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(720, 520);
}

InspectionDialog::InspectionDialog(const CertificateDescription& d, QWidget* parent)
    : InspectionDialog(tr("Details"), parent)
{
    AddRow("File", EscapeText(d.file));
    if (!d.error.empty())
        AddRow("Error", d.error);
    if (d.kind == CertificateDescription::Kind::Unknown) {
        m_tree->expandAll();
        return;
    }
    const bool certificate = d.kind == CertificateDescription::Kind::Certificate;
    AddRow("Kind", certificate ? "certificate" : "request");
    AddRow("Profile", std::to_string(d.profile));
    AddRow("Holder (CHR)", EscapeText(d.chr));
    if (certificate) {
        AddRow("Issuer (CAR)", EscapeText(d.car));
        AddRow("Role", RoleName(d.role, d.terminalType));
        AddRow("Rights", RightsText(d.terminalType, d.rights));
        AddRow("Valid from", FormatDay(d.effective));
        AddRow("Valid until", FormatDay(d.expiry));
    }
    AddKey(d.publicKey);
    AddRow("Signature length", std::to_string(d.signatureLength) + " bytes");
    if (certificate) {
        AddSignature("Signature", d.signature);
    } else {
        AddRow("Inner signature", VerdictWord(d.innerSignature));
        if (d.outerCar) {
            AddRow("Outer CAR", EscapeText(*d.outerCar));
            AddSignature("Outer signature", d.outerSignature);
        }
    }
    m_tree->expandAll();
}

InspectionDialog::InspectionDialog(const ChainResult& chain, QWidget* parent) : InspectionDialog(tr("Chain"), parent)
{
    AddRow("Chain", std::string(chain.valid ? "valid" : "not valid") + " at " + FormatDateTime(chain.at));
    for (const ChainLink& link : chain.certificates) {
        QTreeWidgetItem* item = AddRow(link.decoded ? EscapeText(link.chr) : "?", EscapeText(link.file));
        if (link.decoded) {
            AddRow("Role", RoleName(link.role, link.terminalType), item);
            AddRow("Issuer (CAR)", EscapeText(link.car), item);
            AddRow("Validity", FormatDay(link.effective) + " to " + FormatDay(link.expiry) + " (" +
                                   ValidityWord(link.validityAt) + ")", item);
            AddRow("Signature", VerdictWord(link.signature), item);
        }
        AddRow("Verdict", link.findings.empty() ? "sound" : "broken", item);
        for (const std::string& finding : link.findings)
            AddRow("Finding", finding, item);
    }
    m_tree->expandAll();
}

QTreeWidgetItem* InspectionDialog::AddRow(const std::string& field, const std::string& value, QTreeWidgetItem* under)
{
    const QStringList texts{QString::fromStdString(field), QString::fromStdString(value)};
    auto* item = under ? new QTreeWidgetItem(under, texts) : new QTreeWidgetItem(m_tree, texts);
    item->setToolTip(1, texts[1]);
    return item;
}

void InspectionDialog::AddKey(const PublicKeyDescription& key)
{
    QTreeWidgetItem* item = AddRow("Public key", AlgorithmName(key.algorithm) + ", " + std::to_string(key.bits) + " bits");
    if (!key.modulus.empty()) {
        AddRow("Modulus", key.modulus, item);
        AddRow("Exponent", key.exponent, item);
        return;
    }
    if (key.curve)
        AddRow("Curve", (*key.curve == 0 ? std::string("not in the catalogue") : CurveNameFromId(*key.curve)) +
                            (key.curveFromIssuer ? " (the issuer's)" : ""), item);
    AddRow("Domain parameters", key.domainParameters ? "in the key" : "not in the key", item);
    AddRow("Point", key.point, item);
}

void InspectionDialog::AddSignature(const std::string& field, const SignatureCheck& check)
{
    QTreeWidgetItem* item = AddRow(field, VerdictWord(check.verdict));
    if (check.issuer)
        AddRow("Checked against", EscapeText(*check.issuer) + (check.carMatches ? "" : " (not the CAR)"), item);
    if (!check.reason.empty())
        AddRow("Reason", check.reason, item);
}
