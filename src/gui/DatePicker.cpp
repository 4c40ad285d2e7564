/*
 * Splits a time stamp into the local day, which the picker edits, and the time of day, which it
 * keeps aside in m_timeOfDay. SetTimestamp fills both parts and Timestamp joins them again, so a
 * changed day keeps its old time. The static functions give other windows the same date format.
 */
#include "gui/DatePicker.h"

#include <QDateTime>

#include "codec/CVDate.h"
#include "text/DisplayLanguage.h"

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent), m_timeOfDay(0, 0)
{
    setCalendarPopup(true);
    setDisplayFormat(DisplayFormat());
    setDateRange(FirstDate(), LastDate());
}

// The day as the display language writes it everywhere (FormatDay), the year in four digits
// so that no century is guessed.
QString DatePicker::DisplayFormat()
{
    return DisplayLanguage() == halvern::LanguageGerman ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("yyyy-MM-dd");
}

QString DatePicker::DayText(std::int64_t timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp).date().toString(DisplayFormat());
}

QString DatePicker::MomentText(std::int64_t timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp).toString(DisplayFormat() + QStringLiteral(" HH:mm:ss"));
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // Calls QWidget's version directly, passing over the one of the date edit, which would step
    // through the sections first.
    return QWidget::focusNextPrevChild(next);
}

QDate DatePicker::FirstDate()
{
    return QDate(CCVDate::FirstYear, 1, 1);
}

QDate DatePicker::LastDate()
{
    return QDate(CCVDate::LastYear, 12, 31);
}

void DatePicker::SetTimestamp(std::int64_t timestamp)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(timestamp, Qt::LocalTime);
    m_timeOfDay = local.isValid() ? local.time() : QTime(0, 0);
    // A stamp outside the range loses its day: one from 1999 shows 2000-01-01, and Timestamp()
    // then returns that day with the stamp's time.
    setDate(local.isValid() ? qBound(FirstDate(), local.date(), LastDate()) : FirstDate());
}

std::int64_t DatePicker::Timestamp() const
{
    return QDateTime(date(), m_timeOfDay, Qt::LocalTime).toSecsSinceEpoch();
}
