/*
 * Builds a frameless pop-up around a month grid and keeps its title in step with the month shown.
 * The constructor does all the wiring: the arrows turn the grid's page, the page change sets the
 * title, and a click on a day hides the pop-up before dateSelected goes out. The other methods
 * find the grid by its object name instead of holding a pointer to it. Changes made through
 * setSelectedDate alter the grid and the title but do not emit dateSelected.
 */
#include "home/kivocalendarwindow.h"

#include "app/kivouitexts.h"
#include "home/kivocalendarwidget.h"
#include "home/kivohomeclock.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "settings/kivosettingsmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
KivoToolButton *makeArrow(const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new KivoToolButton(icon, parent);
    button->setObjectName(name);
    button->setFixedSize(14, 14);
    return button;
}
} // namespace

KivoCalendarWindow::KivoCalendarWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The content is 236 x 226; on a compositing desktop the shadow lies around it.
    const int blurRadius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    // The blur radius is added on both sides: a radius of 8 gives 252 x 242, a radius of 0 leaves
    // 236 x 226.
    setFixedSize(236 + 2 * blurRadius, 226 + 2 * blurRadius);

    auto *container = new QWidget(this);
    auto *header = new QWidget(container);
    header->setFixedHeight(24);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("label_title_month"));
    KivoToolButton *previous =
        makeArrow(QStringLiteral("btn_to_previous_month"), QStringLiteral("calendar_widget_arrow_left"), header);
    KivoToolButton *next =
        makeArrow(QStringLiteral("btn_to_next_month"), QStringLiteral("calendar_widget_arrow_right"), header);
    auto *today = new KivoToolButton(QString(), header);
    today->setObjectName(QStringLiteral("btn_to_today"));
    today->setFixedHeight(18);
    today->setText(kText_filter_conference_today);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addSpacing(6);
    headerLayout->addWidget(m_title);
    headerLayout->addSpacing(6);
    headerLayout->addWidget(previous);
    headerLayout->addSpacing(14);
    headerLayout->addWidget(next);
    headerLayout->addStretch();
    headerLayout->addWidget(today);

    auto *calendar = new KivoCalendarWidget(container);
    // calendarWidget() looks the grid up by this name; with another name it would return null, and
    // setSelectedDate would do nothing.
    calendar->setObjectName(QStringLiteral("qt_calendar"));
    calendar->setGridVisible(false);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    // Qt's own navigation bar is hidden because the header built above has the title and the
    // arrows.
    calendar->setNavigationBarVisible(false);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumDate(QDate(1970, 1, 1));
    // Worked out once, when the pop-up is built. From 29 February 2024 the limit is 28 February
    // 2034, as addYears falls back to the last day of a shorter month.
    calendar->setMaximumDate(KivoHomeClock::today().addYears(10));
    QTextCharFormat muted;
    muted.setForeground(QColor(QStringLiteral("#AFB6BE")));
    muted.setFontWeight(75);
    calendar->setHeaderTextFormat(muted);
    // Qt colours weekend days red by default, and that would show in the row of day names as well.
    // The weekend cells below are not affected, as KivoCalendarWidget paints them with its own
    // colours.
    calendar->setWeekdayTextFormat(Qt::Saturday, muted);
    calendar->setWeekdayTextFormat(Qt::Sunday, muted);
    const KivoSettingsModel *settings = kivoSettingsModel();
    // Without a settings model the calendar is English. The locale is set before the first
    // setMonthTitle, which takes the language of the title from the calendar.
    const bool chinese = settings && settings->isLanguageChinese();
    calendar->setLocale(QLocale(chinese ? QLocale::Chinese : QLocale::English));
    // The day view's sections would be at least as wide and high as the widest glyph of the
    // font (a CJK font's is twice a digit's): seven columns would not fit and the last days of
    // the week lay outside the pop-up. They share the calendar's room evenly instead.
    if (auto *days = calendar->findChild<QTableView *>()) {
        days->horizontalHeader()->setMinimumSectionSize(0);
        days->verticalHeader()->setMinimumSectionSize(0);
    }
    calendar->adjustSize();

    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setSpacing(0);
    // These margins, the 24 px header and the 4 px gap leave the grid 204 x 164 of the 236 x 226,
    // about 29 px for each of the seven columns.
    containerLayout->setContentsMargins(16, 18, 16, 16);
    containerLayout->addWidget(header);
    containerLayout->addSpacing(4);
    containerLayout->addWidget(calendar);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(blurRadius, blurRadius, blurRadius, blurRadius);
    outer->addWidget(container);
    // The margin around the container must be see-through for the shadow to lie on the desktop;
    // without a shadow there is no margin and the window can stay opaque.
    if (blurRadius > 0)
        setAttribute(Qt::WA_TranslucentBackground);
    new KivoWindowShadowEffect(this, blurRadius, false, false);

    QString sheet;
    // Applied once the child widgets exist and have their object names, so that rules written for
    // those names find them. Unpolish and polish make the style work out the look again with the
    // new sheet.
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("calendar_widget"), sheet)) {
        setStyleSheet(sheet);
        style()->unpolish(this);
        style()->polish(this);
    }
    // 34 px holds the Chinese text; a longer one widens the button into the header's stretch.
    today->setFixedWidthAtLeast(34);

    // Turning a page leaves the selected date alone, so the title is made from the year and month
    // of the page, with day 1 as a filler.
    connect(calendar, &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { setMonthTitle(QDate(year, month, 1)); });
    // Qt sends clicked only for a mouse click on a day, not for a date set by code. The pop-up is
    // hidden first, so receivers of dateSelected run with it already closed.
    connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate &date) {
        setMonthTitle(date);
        hide();
        emit dateSelected(date);
    });
    connect(previous, &QAbstractButton::clicked, calendar, &QCalendarWidget::showPreviousMonth);
    connect(next, &QAbstractButton::clicked, calendar, &QCalendarWidget::showNextMonth);
    connect(today, &QAbstractButton::clicked, this, &KivoCalendarWindow::onTodayClicked);
    setMonthTitle(calendar->selectedDate());
}

KivoCalendarWindow::~KivoCalendarWindow() = default;

KivoCalendarWidget *KivoCalendarWindow::calendarWidget() const
{
    return findChild<KivoCalendarWidget *>(QStringLiteral("qt_calendar"));
}

QDate KivoCalendarWindow::selectedDate() const
{
    const KivoCalendarWidget *calendar = calendarWidget();
    return calendar ? calendar->selectedDate() : KivoHomeClock::today();
}

void KivoCalendarWindow::setSelectedDate(const QDate &date, bool blockSignals)
{
    KivoCalendarWidget *calendar = calendarWidget();
    if (!calendar)
        return;
    // The former blocking state is kept and put back, so a calendar that was already blocked by
    // someone else stays blocked afterwards.
    const bool wasBlocked = blockSignals ? calendar->blockSignals(true) : calendar->signalsBlocked();
    calendar->setSelectedDate(date);
    if (blockSignals)
        calendar->blockSignals(wasBlocked);
    // With signals blocked no page change arrives, so the title is set here. The date is read back
    // because the calendar moves it into its range: 31 December 1969 becomes 1 January 1970.
    setMonthTitle(calendar->selectedDate());
}

void KivoCalendarWindow::setHideOnSelect(bool hideOnSelect)
{
    m_hideOnSelect = hideOnSelect;
}

// Uses the calendar's locale rather than the program's, so the month name is in the same language
// as the day names of the grid.
void KivoCalendarWindow::setMonthTitle(const QDate &date)
{
    const KivoCalendarWidget *calendar = calendarWidget();
    const QLocale locale = calendar ? calendar->locale() : QLocale();
    m_title->setText(locale.toString(date, kText_year_and_month_p));
}

void KivoCalendarWindow::onTodayClicked()
{
    const QDate today = KivoHomeClock::today();
    if (KivoCalendarWidget *calendar = calendarWidget())
        calendar->setSelectedDate(today);
    // Needed even when today was already selected: the user may have turned to another month, and
    // the title must name today's again.
    setMonthTitle(today);
    if (!m_hideOnSelect)
        return;
    hide();
    emit dateSelected(today);
}
