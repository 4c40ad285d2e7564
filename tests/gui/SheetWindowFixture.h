/*
 * Drives the sheet's window the way an operator does: clicks and list choices go to real widgets,
 * while the files and questions an operation asks for are answered from a queue in m_platform.
 * Tests queue the answers first, act, then compare the widgets with what SavedState reads back
 * from m_directory. Open can run again in one test and acts as a restart on the same directory.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config/Settings.h"
#include "gui/PageForm.h"
#include "gui/SerialEdit.h"
#include "gui/SheetWindow.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/ScriptedPlatform.h"
#include "support/TemporaryDirectory.h"

constexpr int CvcaTab = 0;
constexpr int LinkTab = 1;
constexpr int DvTab = 2;
constexpr int IsTab = 3;

// The operator picks an item of a list: the selection changes and the list reports it.
inline void Choose(QComboBox* list, const QString& text)
{
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent
    // by hand.
    emit list->activated(index);
}

inline QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// A sheet on a fresh settings directory, shown in its window.
class SheetWindowTest : public testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open()
    {
        // The old window goes before the sheet it was built on is replaced.
        m_window.reset();
        m_sheet = std::make_unique<KestrumSheet>(m_platform, m_directory.Path());
        m_window = std::make_unique<SheetWindow>(*m_sheet);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    template <typename T>
    T* Control(int tab, int id) const
    {
        T* control = m_window->Form(tab).ControlAs<T>(id);
        EXPECT_NE(control, nullptr) << "tab " << tab << " control " << id;
        return control;
    }
    QString Text(int tab, int id) const
    {
        QWidget* control = m_window->Form(tab).Control(id);
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* serial = qobject_cast<SerialEdit*>(control))
            return serial->Text();
        // Whatever is neither a label nor a serial field must be a line edit; another type fails
        // in Control.
        return Control<QLineEdit>(tab, id)->text();
    }
    void Click(int tab, int id) { QTest::mouseClick(Control<QPushButton>(tab, id), Qt::LeftButton); }
    void ClickTab(int tab)
    {
        QTabBar* tabs = m_window->Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }
    // A CVCA and a DV issued with the pages' Generate buttons, in files named after them;
    // then the Certificates page.
    void IssueCvcaAndDvThenShowTheRegister()
    {
        // Queued before the click, since the click itself runs the operation that asks for the
        // file.
        m_platform.AnswerFile(m_directory / "DECVCATEST1");
        Click(CvcaTab, IDC_GENERATE);
        ClickTab(DvTab);
        m_platform.AnswerFile(m_directory / "DEDVTEST1");
        Click(DvTab, IDC_GENERATE);
        ClickTab(SheetWindow::CertificatesTab);
    }
    IssuingState SavedState() const
    {
        IssuingState state;
        LoadSettings(state, m_directory.Path());
        return state;
    }

    // Members are destroyed in reverse: window, sheet, platform, then the directory they work in.
    TemporaryDirectory m_directory;
    ScriptedPlatform m_platform;
    std::unique_ptr<KestrumSheet> m_sheet;
    std::unique_ptr<SheetWindow> m_window;
};
