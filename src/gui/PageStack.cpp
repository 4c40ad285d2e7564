/*
 * Paints the frame around the pages itself: the built-in frame is turned off, and margins of one
 * pixel keep the current page from covering the lines drawn along the four edges.
 */
#include "gui/PageStack.h"

#include <QPainter>
#include <QPalette>

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(1, 1, 1, 1);
}

void PageStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Window).darker(140);
    const QRect area = rect();
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), line);
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), line);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), line);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), line);
}
