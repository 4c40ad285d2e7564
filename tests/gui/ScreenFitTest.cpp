#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <string>

#include "gui/SheetWindowFixture.h"
#include "issuing/frontend/ControlIds.h"

namespace {

// A small screen the window must fit, in device pixels, and the display's scale: the window
// gets its size divided by the scale, less what a window manager's frame and title bar take.
struct SmallScreen {
    const char* name;
    int width;
    int height;
    double scale;

    QSize Room() const { return QSize(static_cast<int>(width / scale) - 16, static_cast<int>(height / scale) - 48); }
};

const SmallScreen Screens[] = {
    {"1280x720 at scale 1", 1280, 720, 1.0},
    {"1366x768 at scale 1.5", 1366, 768, 1.5},
};

std::string SizeText(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// Whether the widget shows whole in the window: inside the window and inside the visible
// part of the page that holds it.
bool ShowsWhole(const QWidget* widget, const QWidget* window)
{
    if (!widget->isVisible())
        return false;
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(inWindow))
        return false;
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (const auto* scroll = qobject_cast<const QScrollArea*>(parent)) {
            const QWidget* viewport = scroll->viewport();
            return QRect(QPoint(0, 0), viewport->size()).contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
        }
    return true;
}

// The hierarchies whose pages differ most: an IS hierarchy's two data groups, and an AT
// hierarchy's many rights (its CVCA made with the CVCA page switched to AT).
enum class Hierarchy { Is, At };

class ScreenFitTest : public SheetWindowTest, public testing::WithParamInterface<Hierarchy> {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        if (GetParam() == Hierarchy::At)
            MakeAtHierarchy();
    }

    void MakeAtHierarchy()
    {
        const int width = m_window->width();
        Choose(Control<QComboBox>(CvcaTab, IDC_TERMINAL_TYPE), "AT (Authentication Terminal)");
        EXPECT_EQ(m_window->width(), width) << "the AT rights widened the window";
        m_platform.AnswerFile(m_directory / "DECVCATEST1");
        Click(CvcaTab, IDC_GENERATE);
        ASSERT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
        ASSERT_EQ(m_window->Tabs()->tabText(IsTab), "AT Certificates");
    }
};

TEST_P(ScreenFitTest, EveryPageFitsTheSmallScreens)
{
    for (int tab = 0; tab <= SheetWindow::CertificatesTab; ++tab) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        for (const SmallScreen& screen : Screens) {
            const QSize room = screen.Room();
            for (const QSize& needed : {m_window->minimumSizeHint(), m_window->minimumSize()})
                EXPECT_TRUE(needed.width() <= room.width() && needed.height() <= room.height())
                    << "tab " << tab << " needs " << SizeText(needed) << ", " << screen.name << " has " << SizeText(room);
        }
    }
}

// In a window as small as the smallest screen allows, OK, Cancel and Apply show whole on every
// page, and each of the page's buttons comes into view when it gets the focus.
TEST_P(ScreenFitTest, ButtonsAreReachableInTheSmallestWindow)
{
    QSize smallest = Screens[0].Room();
    for (const SmallScreen& screen : Screens)
        smallest = smallest.boundedTo(screen.Room());
    m_window->resize(smallest);
    QApplication::processEvents();
    for (int tab = 0; tab < SheetWindow::CertificatesTab; ++tab) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        QApplication::processEvents();
        for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Apply})
            EXPECT_TRUE(ShowsWhole(m_window->Buttons()->button(which), m_window.get())) << "tab " << tab;
        for (const int id : m_window->Form(tab).ButtonIds()) {
            QWidget* button = m_window->Form(tab).Control(id);
            if (!button->isVisibleTo(m_window.get()))
                continue;
            button->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_TRUE(ShowsWhole(button, m_window.get())) << "tab " << tab << " button " << id;
        }
    }
}

// The window opens as large as its page wants where the screen has room, and within the
// screen where it has not.
TEST_P(ScreenFitTest, OpensWithinTheScreen)
{
    Open();
    const QRect screen = m_window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(m_window->frameGeometry()));
    const QSize available = screen.size();
    const QSize page = m_window->Form(CvcaTab).sizeHint();
    EXPECT_GE(m_window->width(), std::min(page.width(), available.width() - 16));
    EXPECT_GE(m_window->height(), std::min(page.height(), available.height() - 48));
}

INSTANTIATE_TEST_SUITE_P(Hierarchies, ScreenFitTest, testing::Values(Hierarchy::Is, Hierarchy::At),
                         [](const testing::TestParamInfo<Hierarchy>& info) {
                             return info.param == Hierarchy::Is ? "IS" : "AT";
                         });

} // namespace
