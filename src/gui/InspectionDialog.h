#pragma once

#include <QDialog>

#include "issuing/inspection/CertificateInspection.h"
#include "issuing/inspection/ChainCheck.h"

class QTreeWidget;
class QTreeWidgetItem;

// What the core's inspection found, shown as a tree of fields and values: every field of a
// certificate or request with its key and signature verdicts, or each link of a chain with
// its verdicts and findings. Texts from the files are shown escaped and as plain text.
class InspectionDialog : public QDialog {
    Q_OBJECT
public:
    InspectionDialog(const CertificateDescription& description, QWidget* parent = nullptr);
    InspectionDialog(const ChainResult& chain, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }

private:
    explicit InspectionDialog(const QString& title, QWidget* parent);
    QTreeWidgetItem* AddRow(const QString& field, const std::string& value, QTreeWidgetItem* under = nullptr);
    // The rights held, one row each: the name of the type's right and its option.
    void AddRights(TerminalType type, RightBits rights);
    void AddKey(const PublicKeyDescription& key);
    void AddExtensions(const std::vector<ExtensionDescription>& extensions);
    void AddDescriptionFile(const DescriptionFileCheck& check);
    void AddSignature(const QString& field, const SignatureCheck& check);

    QTreeWidget* m_tree;
};
