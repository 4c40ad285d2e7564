#include "gui/PageScroll.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

namespace {

// What the scroll area needs at least, in lines of the font: room for a few fields.
constexpr int MinimumWidthLines = 20;
constexpr int MinimumHeightLines = 8;

} // namespace

PageScroll::PageScroll(QWidget* page, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(page);
    // The page's own background, not the scroll area's.
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    // The field that gets the focus (by Tab, a letter or a click) comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && widget()->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
}

QSize PageScroll::sizeHint() const
{
    // Unlike QScrollArea's, not bounded to a few dozen lines: the whole page where it fits,
    // and room for a scroll bar where it does not fit one way, so that it still fits the other.
    const int bar = verticalScrollBar()->sizeHint().width();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(bar, bar);
}

QSize PageScroll::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    const int bar = verticalScrollBar()->sizeHint().width();
    return QSize(MinimumWidthLines * line + bar, MinimumHeightLines * line + bar);
}

bool PageScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
