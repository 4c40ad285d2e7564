#include <gtest/gtest.h>

#include "issuing/FileDialogs.h"

namespace {

TEST(FileDialogs, IssueSaveRequestSaveAndPrivateKeyOpen)
{
    const FileDialogRequest save = IssueSaveDialog("DECVCATEST1");
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.initialName, "DECVCATEST1");
    EXPECT_TRUE(save.defaultExtension.empty());
    EXPECT_TRUE(save.filter.empty());
    const FileDialogRequest requestSave = RequestCertificateSaveDialog("DEDV1");
    EXPECT_FALSE(requestSave.open);
    EXPECT_TRUE(requestSave.overwritePrompt);
    EXPECT_EQ(requestSave.initialName, "DEDV1.cvcert");
    EXPECT_EQ(PrivateKeyOpenDialog().filter, "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||");
    EXPECT_EQ(PrivateKeyOpenDialog().defaultExtension, "pkcs8");
}

} // namespace
