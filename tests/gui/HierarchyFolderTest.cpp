#include <QSettings>

#include <cctype>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gui/HierarchyFolder.h"
#include "support/TemporaryDirectory.h"

namespace {

// One start of the window: what the working folder holds, what was chosen last time, what
// the operator answers; what the chooser offered, the folder the window opens and what is
// remembered then.
struct Start {
    const char* name;
    bool settingsThere;     // the working folder holds halvern.conf
    const char* last;       // the folder chosen last: "" none, "gone" one removed since, "other"
    const char* answer;     // "" cancel, "other", "new"; nothing asked when the settings are there
    const char* offered;    // "" nothing asked, "working", "other"
    const char* opened;     // "" the program ends, "working", "other", "new"
    const char* remembered; // afterwards
};

const Start Starts[] = {
    {"in a hierarchy folder", true, "other", "", "", "working", "other"},
    {"first start from the menu", false, "", "new", "working", "new", "new"},
    {"the folder chosen last is offered", false, "other", "other", "other", "other", "other"},
    {"a folder chosen last that is gone", false, "gone", "new", "working", "new", "new"},
    {"cancelled", false, "other", "", "other", "", "other"},
    {"cancelled at the first start", false, "", "", "working", "", ""},
};

class HierarchyFolderTest : public testing::TestWithParam<Start> {
protected:
    // The folder a short name stands for.
    QString Folder(const std::string& name) const
    {
        return name.empty() ? QString() : QString::fromStdString(m_root / name);
    }

    TemporaryDirectory m_root;
};

TEST_P(HierarchyFolderTest, OpensTheWorkingFolderOrTheOneChosen)
{
    const Start& start = GetParam();
    for (const char* name : {"working", "other", "new", "gone"})
        std::filesystem::create_directory(m_root / name);
    if (start.settingsThere)
        std::ofstream(m_root / "working/halvern.conf") << "[Kestrum]\n";
    const std::string config = m_root / "config/Kestrum.conf";
    {
        QSettings before(QString::fromStdString(config), QSettings::IniFormat);
        if (*start.last)
            before.setValue("LastHierarchyFolder", Folder(start.last));
    }
    std::filesystem::remove(m_root / "gone");

    QSettings remembered(QString::fromStdString(config), QSettings::IniFormat);
    std::optional<QString> offered;
    const std::optional<QString> opened = HierarchyFolder(remembered, [&](const QString& from) {
        offered = from;
        return Folder(start.answer);
    }).Find(Folder("working"));

    EXPECT_EQ(offered.value_or(QString()), Folder(start.offered));
    EXPECT_EQ(opened.value_or(QString()), Folder(start.opened));
    EXPECT_EQ(QSettings(QString::fromStdString(config), QSettings::IniFormat).value("LastHierarchyFolder").toString(),
              Folder(start.remembered));
    if (!*start.last && !*start.remembered)
        EXPECT_FALSE(std::filesystem::exists(config)) << "a cancelled first start writes nothing";
    EXPECT_EQ(std::filesystem::exists(m_root / "working/halvern.conf"), start.settingsThere);
}

INSTANTIATE_TEST_SUITE_P(Starts, HierarchyFolderTest, testing::ValuesIn(Starts),
                         [](const testing::TestParamInfo<Start>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
