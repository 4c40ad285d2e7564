#include <gtest/gtest.h>

#include "issuing/procedures/FileDialogs.h"

namespace {

TEST(FileDialogs, IssueSaveRequestSaveAndPrivateKeyOpen)
{
    const FileDialogRequest save = IssueSaveDialog(IssueKind::CVCA, "DECVCATEST1");
    EXPECT_FALSE(save.open);
    // The user picks a base name to which .cvcert and .pkcs8 are added later. Hence there is no
    // default extension, and a prompt about the bare name would not concern the files really
    // written.
    EXPECT_EQ(save.initialName, "DECVCATEST1");
    EXPECT_TRUE(save.defaultExtension.empty());
    EXPECT_FALSE(save.overwritePrompt);
    EXPECT_EQ(save.filter, IssueFilesFilter);
    const FileDialogRequest requestSave = RequestCertificateSaveDialog(IssueKind::DV, "DEDV1");
    EXPECT_FALSE(requestSave.open);
    // Here one certificate file is written under the very name chosen, so the name already has its
    // extension and the prompt applies.
    EXPECT_TRUE(requestSave.overwritePrompt);
    EXPECT_EQ(requestSave.initialName, "DEDV1.cvcert");
    // The filter is spelled out once as label and pattern pairs split by bars and closed by two;
    // the table below compares with the shared constants.
    EXPECT_EQ(PrivateKeyOpenDialog(IssueKind::DV).filter, "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||");
    EXPECT_EQ(PrivateKeyOpenDialog(IssueKind::DV).defaultExtension, "pkcs8");
}

// Every dialog says what is chosen and shows the files of that kind.
TEST(FileDialogs, TitlesAndFiltersSayWhatIsChosen)
{
    const struct {
        FileDialogRequest request;
        const char* title;
        const char* filter;
    } rows[] = {
        {IssueSaveDialog(IssueKind::CVCA, "X"), "Save the CVCA certificate and key as", IssueFilesFilter},
        {IssueSaveDialog(IssueKind::Link, "X"), "Save the link certificate and the new CVCA key as", IssueFilesFilter},
        {IssueSaveDialog(IssueKind::DV, "X"), "Save the DV certificate and key as", IssueFilesFilter},
        {IssueSaveDialog(IssueKind::IS, "X"), "Save the IS certificate and key as", IssueFilesFilter},
        {RequestSaveDialog(IssueKind::DV, "X"), "Save the DV request and key as", IssueFilesFilter},
        {RequestSaveDialog(IssueKind::IS, "X"), "Save the IS request and key as", IssueFilesFilter},
        {CertificateImportDialog(IssueKind::CVCA), "Open a CVCA certificate", CertificateFilterWithAll},
        {CertificateImportDialog(IssueKind::DV), "Open a DV certificate", CertificateFilter},
        {CertificateImportDialog(IssueKind::IS), "Open an IS certificate", CertificateFilter},
        {PrivateKeyOpenDialog(IssueKind::CVCA), "Open the CVCA private key", PrivateKeyFilter},
        {PrivateKeyOpenDialog(IssueKind::DV), "Open the DV private key", PrivateKeyFilter},
        {PrivateKeyOpenDialog(IssueKind::IS), "Open the IS private key", PrivateKeyFilter},
        {RequestOpenDialog(IssueKind::DV), "Open a DV request", RequestFilter},
        {RequestOpenDialog(IssueKind::IS), "Open an IS request", RequestFilter},
        {RequestCertificateSaveDialog(IssueKind::DV, "X"), "Save the DV certificate for the request as", CertificateFilter},
        {RequestCertificateSaveDialog(IssueKind::IS, "X"), "Save the IS certificate for the request as", CertificateFilter},
        {DetailsOpenDialog(), "Open a certificate or request", CertificateFilterWithAll},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.request.title, row.title);
        // A failed check reports the same line for each row, so the title tells which row it was.
        EXPECT_EQ(row.request.filter, row.filter) << row.title;
    }
}

} // namespace
