/*
 * Shows one meeting in a panel with three stacked pages: loading, error and content. The
 * constructor builds the pages with empty fields; initByInfo() then stores the model in m_info,
 * fills and sizes the fields and starts adding attendee chips in batches. It does not change the
 * page, which is left to switchPageIndex(). Painting, tips, copying and the button handlers read
 * m_info later. Joining, editing, deleting, reloading and asking for the shown password leave as
 * signals, and that password comes back through setPassword(). The event filter paints the title
 * and the loading page and watches the hover areas.
 */
#include "scheduling/kivoconferencedetailwindow.h"

#include "app/kivotimezonesuffix.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowidget.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "scheduling/kivoattendeeslabel.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomlinkparam.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The room kept on each side of a bottom button's text.
constexpr int kButtonTextMargin = 8;
constexpr char kModule[] = "ConferenceHome";
// Chips made in one go. With 120 attendees the steps are 50, 50 and 20: the first inside
// initByInfo(), the others on ticks of the batch timer, so a long list does not hold up the panel.
constexpr int kChipBatch = 50;

// Sizes are in pixels because the measured widths are compared with pixel limits such as 260 and
// 320. Where a text is measured for painting, as in titleLines() and paintTitle(), both sides must
// ask for the same size and weight.
QFont pixelFont(int size, int weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// Drops last characters until the text fits, then appends "..." (which may overflow a little).
QString dots(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString out = text;
    // The empty test ends the loop when not even one character fits; the result is then just the
    // three dots.
    while (!out.isEmpty() && metrics.horizontalAdvance(out) > width)
        out.chop(1);
    return out + QStringLiteral("...");
}

QHBoxLayout *row(QWidget *owner, int left, int top, int right, int bottom)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// The object name is more than a style hook: initByInfo() looks several of these labels up with
// findChild() and uses the result without a null test, so a renamed label has to be renamed there
// too.
QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *out = new QLabel(text, parent);
    out->setObjectName(name);
    return out;
}

// QDate counts Monday as 1 and Sunday as 7, so Wednesday (3) reads index 2. An invalid date has
// day 0, which the bound lifts to 1; the index stays inside the array and the text is Monday's.
QString weekdayText(const QDate &date)
{
    const QString days[] = {kText_conference_monday,   kText_conference_tuesday, kText_conference_wednesday,
                            kText_conference_thursday, kText_conference_friday,  kText_conference_saturday,
                            kText_conference_sunday};
    return days[qBound(1, date.dayOfWeek(), 7) - 1];
}

// The colors are bare pointers, so they must point to string literals or other storage that
// outlives the struct.
struct StatusLook
{
    QString text;
    const char *fill;
    const char *color;
};

// Maps the status code to the tag beside the title: 1 not started, 2 running, 4 ended, 8
// cancelled. Another code gets the cancelled colors and no text, which paintTitle() draws as an
// empty tag 12 px wide.
StatusLook statusLook(int status)
{
    switch (status) {
    case 1:
        return {kText_conference_status_unstarted, "#ffeee8", "#ff7040"};
    case 2:
        return {kText_conference_status_on, "#e6eeff", "#3377ff"};
    case 4:
        return {kText_conference_status_ended, "#eff0f2", "#7e838c"};
    case 8:
        return {kText_conference_status_cancelled, "#f0f0f0", "#8f8f8f"};
    default:
        return {QString(), "#f0f0f0", "#8f8f8f"};
    }
}

// The tip belongs to no layout of its parent, so the caller has to move, show and raise it. A
// one-line text gets a fixed height of 30; a wrapped one takes the height that the tip's own
// layout gives it.
KivoWidget *makeTip(QWidget *parent, const QString &name, const QSize &size, const QString &text, bool wrap)
{
    auto *tip = new KivoWidget(parent);
    tip->setObjectName(name);
    tip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tip->setFixedSize(size);
    auto *column = new QVBoxLayout(tip);
    column->setSpacing(0);
    column->setContentsMargins(10, 0, 10, 0);
    auto *text_ = new QLabel(text, tip);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text_->setWordWrap(wrap);
    if (!wrap)
        text_->setFixedHeight(30);
    column->addWidget(text_);
    tip->hide();
    return tip;
}
} // namespace

KivoConferenceDetailWindow::KivoConferenceDetailWindow(QWidget *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("conference_detail"), flags, parent, 1)
{
    // The panel lies inside the home-screen window, over its pages: a click on the home page's
    // mask beside it reaches the home screen, which slides the panel out. Modality only takes
    // effect on a panel without a parent, which is then a window of its own.
    if (parent)
        setWindowFlags(Qt::Widget);
    setFixedSize(390, 528);
    setTitleHeight(0);
    setDragable(false);
    setWindowModality(Qt::ApplicationModal);
    installEventFilter(this);

    auto *central = new QWidget(this);
    setupCentralWidget(central, true);
    m_stack = new QStackedLayout(central);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    m_stack->setSpacing(0);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // The pages fill what the panel leaves inside its shadow (all of it without a compositing
    // desktop), so that nothing is cut off at its edges.
    m_loadingPage = new QWidget(central);
    m_loadingPage->installEventFilter(this);
    m_spinner = new KivoSpinner(m_loadingPage, true, true);

    m_errorPage = new QWidget(central);
    m_errorPage->installEventFilter(this);
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->setSpacing(0);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(m_errorPage);
    icon->setFixedHeight(44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(KivoThemer::instance()->truncateIcon(QStringLiteral("detail_refresh"), QIcon::Normal));
    QLabel *errorTip = label(QStringLiteral("label_error_tip"), kText_load_failed_and_click_to_retry, m_errorPage);
    errorTip->setAlignment(Qt::AlignCenter);
    errorColumn->addStretch();
    errorColumn->addWidget(icon);
    errorColumn->addSpacing(14);
    errorColumn->addWidget(errorTip);
    errorColumn->addStretch();

    m_contentPage = buildContent();
    // The order of these three calls defines the page numbers: 0 loading, 1 error, 2 content.
    // switchPageIndex() starts the spinner for 0 and depends on this order.
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_errorPage);
    m_stack->addWidget(m_contentPage);

    KIVO_LOG(kModule, "[%s][%s] entry");
    // Created here but not started; initByInfo() starts it after adding the first batch of chips.
    m_batchTimer = new QTimer(this);
    m_batchTimer->setInterval(kivoScaledMs(500));
    connect(m_batchTimer, &QTimer::timeout, this, [this] {
        // The tick after the last batch retires the timer. deleteLater() is needed because this
        // runs inside the timer's own signal. The addChipBatch() call that follows finds a batch
        // size of 0 and adds nothing.
        if (m_remaining < 1 && m_batchTimer) {
            m_batchTimer->stop();
            m_batchTimer->deleteLater();
            m_batchTimer = nullptr;
        }
        addChipBatch();
    });
    // Has to come after the spinner and the stack are set up, since it uses both.
    switchPageIndex(0);
}

KivoConferenceDetailWindow::~KivoConferenceDetailWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Creates the content widgets once, mostly without values; initByInfo() fills them in. The page
// gets the central widget as its parent here, but it joins the stack only when the constructor
// adds it. Widgets needed again later are kept as members or found by object name.
QWidget *KivoConferenceDetailWindow::buildContent()
{
    auto *page = new QWidget(centralWidget());
    m_contentColumn = new QVBoxLayout(page);
    m_contentColumn->setSpacing(10);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("conference_scrollarea_deatil"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->horizontalScrollBar()->setEnabled(false);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, scroll, QStringLiteral("floatscrollbar"));
    bar->setFixedWidth(4);
    // No parent yet: the scroll area takes ownership in setWidget() below.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("container_content"));
    // As wide as the visible list: the rows follow the panel's inner width.
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto *titleRow = new QWidget(content);
    titleRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This label never receives a text. Its paint event is caught by the event filter and
    // paintTitle() draws the subject with its tags, so initByInfo() must set the size by
    // calculation.
    m_title = label(QStringLiteral("conference_label_conferencetitle"), QString(), titleRow);
    m_title->setWordWrap(true);
    m_title->installEventFilter(this);
    // The title (320 wide) keeps its room on a compositing desktop too, where the shadow takes
    // the panel's edges.
    QHBoxLayout *titleLayout = row(titleRow, 24, 24, 10, 0);
    titleLayout->addWidget(m_title);
    titleLayout->addStretch();

    auto *numberRow = new QWidget(content);
    numberRow->setFixedHeight(40);
    QHBoxLayout *numberLayout = row(numberRow, 24, 12, 24, 12);
    QLabel *numberLabel = label(QStringLiteral("conference_label_conferenceid"), QString(), numberRow);
    numberLabel->setFixedHeight(16);
    m_number = new KivoToolButton(QStringLiteral("conferenceid_copy_icon"), numberRow);
    m_number->setObjectName(QStringLiteral("conference_label_conferenceid_content"));
    m_number->setFixedSize(100, 16);
    m_number->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_number->setButtonContentsMargins(0, 2, 0, 0);
    m_number->setIconTextSpacing(6);
    m_number->installEventFilter(this);
    connect(m_number, &KivoToolButton::clicked, this, &KivoConferenceDetailWindow::copyNumber);
    m_copyInvite = new KivoToolButton(QStringLiteral("conferenceid_copy_icon"), numberRow);
    m_copyInvite->setObjectName(QStringLiteral("btn_copy_conference_info"));
    m_copyInvite->setFixedHeight(16);
    m_copyInvite->setButtonContentsMargins(0, 2, 0, 0);
    m_copyInvite->setIconTextSpacing(6);
    m_copyInvite->setText(kText_copy_Invite_text);
    m_copyInvite->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_copyInvite->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_copyInvite->setStyleSheet(
        QStringLiteral("background-color: transparent;  border: none; color: #2953ff; font-size: 12px;"));
    connect(m_copyInvite, &KivoToolButton::clicked, this, &KivoConferenceDetailWindow::copyInvitation);
    numberLayout->addWidget(numberLabel);
    numberLayout->addSpacing(6);
    numberLayout->addWidget(m_number);
    numberLayout->addStretch();
    numberLayout->addWidget(m_copyInvite);

    // An empty label 1 px high; the event filter draws the line on it.
    m_separator = new QLabel(content);
    m_separator->setFixedHeight(1);
    m_separator->installEventFilter(this);

    auto *hostRow = new QWidget(content);
    hostRow->setFixedHeight(40);
    QHBoxLayout *hostLayout = row(hostRow, 24, 0, 10, 0);
    QLabel *hostLabel = label(QStringLiteral("conference_label_host"), kText_conference_detail_host_description_p, hostRow);
    hostLabel->setFixedWidth(45);
    hostLayout->addWidget(hostLabel);
    hostLayout->addSpacing(42);
    hostLayout->addWidget(label(QStringLiteral("conference_label_hostcontent"), QString(), hostRow));
    hostLayout->addStretch();

    auto *timeRow = new QWidget(content);
    timeRow->setObjectName(QStringLiteral("container_conference_time"));
    timeRow->setFixedHeight(64);
    QHBoxLayout *timeLayout = row(timeRow, 24, 12, 20, 12);
    QLabel *timeLabel = label(QStringLiteral("conference_label_conferencetime"), kText_conference_detail_time_description_p,
                              timeRow);
    timeLabel->setFixedWidth(55);
    timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *times = new QVBoxLayout;
    times->setSpacing(0);
    times->setContentsMargins(0, 0, 0, 0);
    for (const char *name : {"conference_label_daytime", "conference_label_hourTime"}) {
        QLabel *line = label(QString::fromLatin1(name), QString(), timeRow);
        line->setFixedHeight(20);
        // The date and time take the rest of the row, never more: the panel does not grow wider.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (times->count() > 0)
            times->addSpacing(12);
        times->addWidget(line);
    }
    times->addStretch();
    timeLayout->addWidget(timeLabel);
    timeLayout->addSpacing(34);
    timeLayout->addLayout(times);

    auto *roomRow = new QWidget(content);
    roomRow->setObjectName(QStringLiteral("container_conference_room"));
    roomRow->setFixedHeight(40);
    QHBoxLayout *roomLayout = row(roomRow, 24, 12, 20, 12);
    QLabel *roomLabel = label(QStringLiteral("conference_label_conferenceroom"), kText_board_room, roomRow);
    roomLabel->setFixedWidth(55);
    roomLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_roomName = label(QStringLiteral("conference_label_conferenceroomid"), QString(), roomRow);
    m_capacity = label(QStringLiteral("conference_label_roomcapacity"), QString(), roomRow);
    for (QLabel *value : {m_roomName, m_capacity}) {
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->installEventFilter(this);
    }
    roomLayout->addWidget(roomLabel);
    roomLayout->addSpacing(34);
    roomLayout->addWidget(m_roomName);
    roomLayout->addWidget(m_capacity);
    roomLayout->addStretch();

    auto *passwordRow = new QWidget(content);
    passwordRow->setObjectName(QStringLiteral("container_conference_pwd"));
    passwordRow->setFixedHeight(40);
    QHBoxLayout *passwordLayout = row(passwordRow, 24, 12, 20, 12);
    QLabel *passwordLabel = label(QStringLiteral("conference_label_conferencepassword"), kText_conference_pwd, passwordRow);
    passwordLabel->setFixedWidth(62);
    passwordLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_passwordButton = new QPushButton(kText_conference_detail_show_pwd, passwordRow);
    m_passwordButton->setObjectName(QStringLiteral("conference_btn_passwordcontent"));
    connect(m_passwordButton, &QPushButton::clicked, this, &KivoConferenceDetailWindow::onPasswordClicked);
    passwordLayout->addWidget(passwordLabel);
    passwordLayout->addSpacing(27);
    passwordLayout->addWidget(m_passwordButton);
    passwordLayout->addStretch();

    auto *attendeeRow = new QWidget(content);
    QHBoxLayout *attendeeLayout = row(attendeeRow, 24, 12, 10, 10);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->setContentsMargins(0, 5, 0, 0);
    QLabel *attendeeLabel = label(QStringLiteral("conference_label_conferenceattendees"), kText_attendee, attendeeRow);
    attendeeLabel->setFixedSize(72, 20);
    attendeeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel *count = label(QStringLiteral("conference_label_attendeesnum"), QString(), attendeeRow);
    count->setFixedWidth(72);
    count->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A count too wide for the column goes on in a second line instead of being cut off.
    count->setWordWrap(true);
    names->addWidget(attendeeLabel);
    names->addSpacing(8);
    names->addWidget(count);
    names->addStretch();
    // The captions' column (55 wide; the host's and the password's values start at the same
    // place) grows to the widest caption where a translation is wider, so none is cut off, and
    // so far that an attendee count of two digits stands on one line beside the chips (whose
    // names start in the values' column).
    const auto advance = [](QLabel *caption, const QString &text) {
        caption->ensurePolished(); // in the font of the style sheet
        return caption->fontMetrics().horizontalAdvance(text) + 1;
    };
    // Distance from the chip container's left edge to the first letter of a name: the flow
    // layout's margin of 3 plus the inset inside a chip. initByInfo() uses the same sum and must
    // stay in step with it.
    const int chipsToNames = 3 + KivoAttendeesLabel::kNameInset;
    // 88 stands in for a two-digit count. The cap of 110 is the same one that initByInfo() puts on
    // the count label.
    const int countLine = qMin(advance(count, attendeeCountText(88)), 110);
    // Finds one caption width that suits all rows. The host's caption is later set 8 narrower and
    // the password's 7 wider, so their needs are corrected by +8 and -7. The last term comes from
    // the attendee row: count, gap of 8 and chipsToNames must fit into captions + 34. With a count
    // 90 wide and chipsToNames 10 that asks for 90 + 8 + 10 - 34 = 74.
    const int captions = qMax(qMax(qMax(advance(hostLabel, hostLabel->text()) + 8, advance(timeLabel, timeLabel->text())),
                                   qMax(advance(roomLabel, roomLabel->text()), advance(passwordLabel, passwordLabel->text()) - 7)),
                              countLine + 8 + chipsToNames - 34);
    // After growing, each caption and its gap add up to captions + 34: the host's captions - 8 +
    // 42, the time's and the room's captions + 34, the password's captions + 7 + 27. With captions
    // at 70 the values start at 24 + 104 = 128.
    if (captions > 55) {
        hostLabel->setFixedWidth(captions - 8);
        timeLabel->setFixedWidth(captions);
        roomLabel->setFixedWidth(captions);
        passwordLabel->setFixedWidth(captions + 7);
    }
    // Where the values start: after the host's caption and its 42 px (the time's, the room's and
    // the password's captions and gaps end at the same place).
    m_valueColumn = 24 + hostLabel->maximumWidth() + 42;

    auto *chips = new QWidget(attendeeRow);
    chips->setObjectName(QStringLiteral("conference_container_attendees"));
    // At most 260 wide; narrower where the panel leaves less room.
    chips->setMinimumWidth(200);
    chips->setMaximumWidth(260);
    chips->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_flow = new KivoFlowlayout(3, 8, 8);
    chips->setLayout(m_flow);
    // The host's chip is always the first one and is empty until initByInfo() sets its id and
    // text. addChipBatch() skips the host in the attendee list, so that the same person does not
    // appear twice.
    auto *hostChip = new KivoAttendeesLabel(0, QString(), QString(), false);
    hostChip->setObjectName(QStringLiteral("content_attendees"));
    m_flow->addWidget(hostChip);
    attendeeLayout->addLayout(names);
    // Kept as a member because initByInfo() resizes it to line the names up with the values'
    // column; the 15 only holds until then.
    m_chipsGap = new QSpacerItem(15, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    attendeeLayout->addSpacerItem(m_chipsGap);
    attendeeLayout->addWidget(chips);
    attendeeLayout->addStretch();

    column->addWidget(titleRow);
    column->addWidget(numberRow);
    column->addSpacing(6);
    column->addWidget(m_separator);
    column->addSpacing(8);
    column->addWidget(hostRow);
    column->addWidget(timeRow);
    column->addWidget(roomRow);
    column->addWidget(passwordRow);
    column->addWidget(attendeeRow);
    // Done after the layout is installed and filled, as QScrollArea expects the widget's layout to
    // exist by then.
    scroll->setWidget(content);

    auto *bottom = new QWidget(page);
    bottom->setObjectName(QStringLiteral("container_bottom"));
    bottom->setFixedHeight(54);
    QHBoxLayout *bottomLayout = row(bottom, 24, 0, 0, 20);
    // The height of 34 is what the 54 px bar leaves above its bottom margin of 20. The width of 86
    // is a start value that initByInfo() may raise for longer texts.
    auto button = [bottom](const char *name) {
        auto *out = new KivoToolButton(QString(), bottom);
        out->setObjectName(QString::fromLatin1(name));
        out->setFixedSize(86, 34);
        return out;
    };
    m_join = button("conference_detail_btn_join");
    m_edit = button("conference_detail_btn_edit");
    m_delete = button("conference_detail_btn_delete");
    // The three handlers read m_info at the moment of the click, so they send the model last given
    // to initByInfo(). The panel does nothing else here: joining, editing and deleting are up to
    // the receiver. The deletion signal also carries the recurrence flag, which tells a series
    // from a single meeting.
    connect(m_join, &KivoToolButton::clicked, this, [this] { emit enterConference(m_info); });
    connect(m_edit, &KivoToolButton::clicked, this, [this] { emit tryEditConference(m_info); });
    connect(m_delete, &KivoToolButton::clicked, this,
            [this] { emit tryDelConference(m_info.recurrence.enabled, m_info.id, m_info.instanceId); });
    bottomLayout->addWidget(m_join);
    bottomLayout->addSpacing(14);
    bottomLayout->addWidget(m_edit);
    bottomLayout->addSpacing(14);
    bottomLayout->addWidget(m_delete);
    bottomLayout->addStretch();

    m_contentColumn->addSpacing(4);
    m_contentColumn->addWidget(scroll);
    m_contentColumn->addWidget(bottom);
    return page;
}

QString KivoConferenceDetailWindow::attendeeCountText(int count)
{
    // "conference_detail_count_one_p" is a key of our own, added beside the scheduling texts so
    // that a single attendee reads in the singular ("1 participant"); every other count uses
    // "conference_detail_count_p". Only our translation files carry it.
    return (count == 1 ? kText_conference_detail_count_one_p : kText_conference_detail_count_p).arg(count);
}

// For display only; the copy functions use the number without hyphens. "123456789" becomes
// "123-456-789", and a ten-digit number puts the extra digit into the last group, as in
// "123-456-7890". Up to 8 characters stay as they are.
QString KivoConferenceDetailWindow::groupedNumber(const QString &number)
{
    if (number.size() <= 8)
        return number;
    return QStringLiteral("%1-%2-%3").arg(number.left(3), number.mid(3, 3), number.mid(6));
}

// QTime wraps at midnight, so 23:30 plus one hour gives "23:30 - 00:30" and the next-day mark is
// appended. A QTime duration is below 24 hours, so the end passes midnight at most once. An
// invalid duration counts as zero, and start and end are then equal.
QString KivoConferenceDetailWindow::hourText(const QDateTime &begin, const QTime &duration)
{
    const QTime start = begin.time();
    const QTime end = start.addSecs(QTime(0, 0).secsTo(duration.isValid() ? duration : QTime(0, 0)));
    QString text = QStringLiteral("%1 - %2").arg(start.toString(QStringLiteral("HH:mm")),
                                                 end.toString(QStringLiteral("HH:mm")));
    // An end earlier on the clock than the start can only lie on the next day. The minutes decide
    // when the hours are equal: 10:30 plus 23:45 ends at 10:15 of the next day.
    if (end.hour() < start.hour() || (end.hour() == start.hour() && end.minute() < start.minute()))
        text = QStringLiteral("%1 %2").arg(text, kText_conference_date_next_day);
    return text;
}

// Both the title's height in initByInfo() and its painting depend on this answer; if the two used
// different tests, the tag could end up without the room reserved for it. The right to modify
// plays no part here, unlike in the red coloring of the room's name.
bool KivoConferenceDetailWindow::roomTagShown() const
{
    return m_info.room.occupied && m_info.status == 2;
}

void KivoConferenceDetailWindow::initByInfo(const ConferenceService::KivoConferenceModel &info)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Stored before anything else, because roomTagShown() a few lines down reads m_info and not
    // the argument.
    m_info = info;
    const bool canModify = info.canModify;
    const int status = info.status;

    // Estimates the title's lines at 320 px each, then adds one if the last line leaves too little
    // space for the tags: 42 px for the status, 84 with the room tag. A subject 600 wide needs 600
    // / 320 + 1 = 2 lines; the second leaves 40 px, less than 42, so it becomes 3 lines and a
    // height of 72. The limits in paintTitle() are these numbers taken from 320.
    const int width = QFontMetrics(pixelFont(18)).horizontalAdvance(info.subject);
    int lines = width / 320 + 1;
    if (320 - (width % 320) < (roomTagShown() ? 84 : 42))
        ++lines;
    m_title->setFixedSize(320, lines * 24);

    findChild<QLabel *>(QStringLiteral("conference_label_conferenceid"))->setText(kText_conference_id + QStringLiteral(": "));
    m_number->setText(groupedNumber(info.tokenId));
    // 100 px hold a grouped nine-digit number in narrow fonts; a wider font or a longer number
    // widens the button so that no digit and not the copy icon is cut off.
    m_number->ensurePolished();
    m_number->setFixedWidth(qMax(100, m_number->sizeHint().width()));
    // The invitation is offered only while the meeting can still be attended: not started (1) or
    // running (2).
    m_copyInvite->setVisible(status == 1 || status == 2);

    // The shortened name serves both the host row and the host's chip. The invitation text uses
    // the full name from the model.
    const QString hostName = dots(info.host.name, pixelFont(14), 260);
    findChild<QLabel *>(QStringLiteral("conference_label_hostcontent"))->setText(hostName);

    const QDate day = info.beginTime.date();
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    findChild<QLabel *>(QStringLiteral("conference_label_daytime"))
        ->setText(info.recurrence.enabled ? kText_conference_detail_time_p.arg(date, weekdayText(day))
                                          : QStringLiteral("%1   %2").arg(date, weekdayText(day)));
    findChild<QLabel *>(QStringLiteral("conference_label_hourTime"))->setText(hourText(info.beginTime, info.duration()));
    // A date or time too long for the row's rest (a weekly meeting, the next day in English) goes
    // on in a second line: the row grows by one line for each.
    const int timeCaption = findChild<QLabel *>(QStringLiteral("conference_label_conferencetime"))->width();
    // What remains for the value after the margins of 24 and 20, the caption, its gap of 34 and 4
    // px of reserve. Without a shadow and with a caption of 55, a panel of 390 leaves 253.
    const int timeRoom = QWidget::width() - 2 * shadowMargin() - 24 - timeCaption - 34 - 20 - 4;
    // Starts from the row's normal height; each wrapped line adds 20, so the row becomes 84 or 104
    // high.
    int timeHeight = 64;
    for (const char *name : {"conference_label_daytime", "conference_label_hourTime"}) {
        QLabel *line = findChild<QLabel *>(QString::fromLatin1(name));
        line->ensurePolished();
        const bool wraps = line->fontMetrics().horizontalAdvance(line->text()) > timeRoom;
        line->setWordWrap(wraps);
        line->setFixedHeight(wraps ? 40 : 20);
        timeHeight += wraps ? 20 : 0;
    }
    findChild<QWidget *>(QStringLiteral("container_conference_time"))->setFixedHeight(timeHeight);

    m_capacity->setText(QStringLiteral("(%1%2)").arg(info.room.capacity).arg(kText_room_people_p));
    m_capacity->adjustSize();
    m_capacity->ensurePolished();
    // The room's name takes what its row leaves beside the caption and the capacity.
    const int captionWidth = findChild<QLabel *>(QStringLiteral("conference_label_conferenceroom"))->width();
    const int nameRoom = QWidget::width() - 2 * shadowMargin() - 24 - captionWidth - 34
                         - m_capacity->fontMetrics().horizontalAdvance(m_capacity->text()) - 20 - 2;
    // At least 40 px go to the name even if a wide capacity text leaves less, and never more than
    // m_nameWidth.
    m_roomName->setText(
        m_roomName->fontMetrics().elidedText(info.room.name, Qt::ElideRight, qBound(40, nameRoom, m_nameWidth)));
    m_roomName->adjustSize();
    // Red marks a running meeting whose room is occupied, and only for a user who may modify it;
    // eventFilter() shows the room tip under the same condition. The other branch sets the normal
    // colors explicitly, so a panel filled again does not keep the red.
    if (info.room.occupied && status == 2 && canModify) {
        m_roomName->setStyleSheet(QStringLiteral("color: #ff2b2b"));
        m_capacity->setStyleSheet(QStringLiteral("color: #ff2b2b"));
    } else {
        m_roomName->setStyleSheet(QStringLiteral("color: #0f0f0f"));
        m_capacity->setStyleSheet(QStringLiteral("color: #999999"));
    }
    // A meeting without a room name has no room row. The password row needs both the right to
    // modify and an encrypted meeting.
    findChild<QWidget *>(QStringLiteral("container_conference_room"))->setVisible(!info.room.name.isEmpty());
    findChild<QWidget *>(QStringLiteral("container_conference_pwd"))->setVisible(canModify && info.encrypted);
    QLabel *count = findChild<QLabel *>(QStringLiteral("conference_label_attendeesnum"));
    count->setText(attendeeCountText(info.attendeeCount));
    count->ensurePolished();
    // The names on the chips (inside the flow layout's margin of 3 and the chip's own inset) start
    // in the values' column, at least 8 px after the count. The count is on one line where that
    // leaves room for it (72 to at most 110 wide); longer, it wraps.
    constexpr int chipsToNames = 3 + KivoAttendeesLabel::kNameInset;
    // The widest count that still keeps the names in the values' column. With m_valueColumn 128
    // and chipsToNames 10 this is 128 - 24 - 8 - 10 = 86; a count 81 wide then gets a gap of 128 -
    // 24 - 81 - 10 = 13 below.
    const int countRoom = qBound(72, m_valueColumn - 24 - 8 - chipsToNames, 110);
    count->setFixedWidth(qBound(72, count->fontMetrics().horizontalAdvance(count->text()) + 1, countRoom));
    m_chipsGap->changeSize(qMax(8, m_valueColumn - 24 - count->maximumWidth() - chipsToNames), 0, QSizePolicy::Fixed,
                           QSizePolicy::Minimum);
    // A layout does not notice that one of its spacers was resized; without this call the old gap
    // would stay in its cached sizes.
    if (QLayout *attendeeLayout = count->parentWidget()->layout())
        attendeeLayout->invalidate();

    if (auto *hostChip = findChild<KivoAttendeesLabel *>(QStringLiteral("content_attendees"))) {
        hostChip->setId(info.host.id);
        hostChip->setText(hostName);
    }
    // m_remaining, m_next and m_batch describe the progress through the list together and must be
    // set before the first addChipBatch(). An empty list gives a batch of 0, so the call adds
    // nothing.
    m_remaining = info.attendees.size();
    m_next = 0;
    m_batch = qMin(m_remaining, kChipBatch);
    addChipBatch();
    if (m_batchTimer)
        m_batchTimer->start();

    m_join->setText(kText_conference_detail_join);
    m_join->setVisible(status == 2);
    const bool editable = (status == 1 || status == 2) && canModify;
    m_edit->setVisible(editable);
    if (editable && status == 2) {
        // The new object name lets another style rule match while the meeting runs. A style sheet
        // is matched when a widget is polished, so unpolish() and polish() are needed to apply it.
        // From here on the button cannot be found under its former name.
        m_edit->setObjectName(QStringLiteral("conference_detail_btn_edit_inprogress"));
        m_edit->style()->unpolish(m_edit);
        m_edit->style()->polish(m_edit);
    }
    m_edit->setText(kText_conference_detail_edit);
    m_delete->setVisible(editable);
    m_delete->setText(kText_delete);
    // 86 wide, or wider where a language's text needs more: never cut at the button's edges.
    for (KivoToolButton *button : {m_join, m_edit, m_delete}) {
        button->setButtonContentsMargins(kButtonTextMargin, 0, kButtonTextMargin, 0);
        button->setFixedWidthAtLeast(86);
    }
    // In these states none of the three buttons is visible: the meeting is over or cancelled, or
    // it has not started and the user may not modify it. The empty bar is hidden and 12 px of
    // space take its place at the bottom.
    if (status == 4 || status == 8 || (status == 1 && !canModify)) {
        findChild<QWidget *>(QStringLiteral("container_bottom"))->hide();
        m_contentColumn->addSpacing(12);
    }
}

// Adds the next m_batch attendees, called once by initByInfo() and then by the batch timer. The
// test against the list's size keeps the index valid in any case. Skipped entries count as
// handled.
void KivoConferenceDetailWindow::addChipBatch()
{
    const QFont font = pixelFont(14);
    for (int i = m_next; i < m_next + m_batch && i < m_info.attendees.size(); ++i) {
        const ConferenceService::KivoConferenceAttendee &attendee = m_info.attendees.at(i);
        // Leaves out entries with neither a name nor an email, which would make a blank chip, and
        // the host, who already has the first one.
        if ((attendee.name.isEmpty() && attendee.email.isEmpty()) || attendee.id == m_info.host.id)
            continue;
        m_flow->addWidget(
            new KivoAttendeesLabel(attendee.id, dots(attendee.name, font, m_nameWidth), attendee.email, false));
    }
    // Advances by the batch size, not by the number of chips made, so skipped entries are not
    // visited again. For 120 attendees m_next, m_remaining and m_batch go from 0, 120, 50 to 50,
    // 70, 50, then 100, 20, 20 and finally 120, 0, 0.
    m_next += m_batch;
    m_remaining -= m_batch;
    m_batch = qMin(m_remaining, kChipBatch);
}

// The spinner runs only while the loading page is in front; any other index stops it.
void KivoConferenceDetailWindow::switchPageIndex(int index)
{
    KIVO_LOG(kModule, "[%s][%s] index:%d", index);
    if (index == 0)
        m_spinner->start();
    else
        m_spinner->stop();
    m_stack->setCurrentIndex(index);
}

int KivoConferenceDetailWindow::currentPageIndex() const
{
    return m_stack->currentIndex();
}

// Kept apart from m_info, so that a click on the error page can ask for the meeting again even
// when no model has arrived yet.
void KivoConferenceDetailWindow::setConferenceId(const QString &conferenceId, const QString &instanceId)
{
    m_conferenceId = conferenceId;
    m_instanceId = instanceId;
}

// Does one of three things. With show and a password it puts the answer to queryPassword on the
// button; with show and an empty password it reports the failure. Without show it only stores the
// password, which onPasswordClicked() can then display without a request.
void KivoConferenceDetailWindow::setPassword(const QString &password, bool show)
{
    if (show && !password.isEmpty()) {
        m_passwordButton->setText(password);
    } else if (show) {
        // The asked password did not come: the button may be used again.
        m_passwordButton->setEnabled(true);
        KivoIndicatorWrapper::showTopTip(this, 3, kText_conference_detail_get_failed, 3000, 0);
    } else {
        m_storedPassword = password;
    }
}

void KivoConferenceDetailWindow::onPasswordClicked()
{
    if (!m_storedPassword.isEmpty()) {
        m_passwordButton->setText(m_storedPassword);
        return;
    }
    // Disabled until the answer arrives, so that further clicks do not send more requests.
    // setPassword() enables it again on failure; after a success it stays disabled and carries the
    // password as its text.
    m_passwordButton->setEnabled(false);
    emit queryPassword(m_info.id, m_info.instanceId);
    setFocus(Qt::OtherFocusReason);
}

// Gives the role for the analytics events. Being the host is tested first, so an administrator who
// hosts the meeting counts as "host". Without a service or a signed-in account the answer falls
// back to "attendee".
QString KivoConferenceDetailWindow::roleText() const
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core ? core->accountService() : nullptr;
    const QSharedPointer<AccountService::KivoAccountModel> self = account ? account->currentAccount() : nullptr;
    if (self && qint64(self->m_id) == qint64(m_info.host.id))
        return QStringLiteral("host");
    if (self && self->isAdmin())
        return QStringLiteral("admin");
    return QStringLiteral("attendee");
}

// Copies the number as the model has it, without the hyphens shown on the button. The hover tip is
// hidden because the pointer is still over the button at this moment.
void KivoConferenceDetailWindow::copyNumber()
{
    QGuiApplication::clipboard()->setText(m_info.tokenId, QClipboard::Clipboard);
    requestNumberTip(false);
    KivoIndicatorWrapper::showTopTip(this, 2, kText_copy_succeeded, 3000, 0);
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithMap(QStringLiteral("Meeting_Detail_Invite_PC"),
                                     {{QStringLiteral("detail_invite_operation"), QStringLiteral("copy_id")},
                                      {QStringLiteral("role"), roleText()}});
}

// Works from its arguments alone, so the callbacks of copyInvitation() can use it with the data
// they captured. The password is the one passed in, not the model's, and its line is left out when
// it is empty. The start time gets a time zone suffix for readers elsewhere.
QString KivoConferenceDetailWindow::invitationText(const ConferenceService::KivoConferenceModel &info,
                                                   const QString &password, const QString &link)
{
    QString text = kText_conference_invite_placeholder_p.arg(info.host.name) + QStringLiteral("\n\n");
    text += kText_conference_id + QStringLiteral("\t\t") + info.tokenId + QLatin1Char('\n');
    if (!password.isEmpty())
        text += kText_conference_pwd + QLatin1Char('\t') + password + QLatin1Char('\n');
    text += kText_conference_title + QLatin1Char('\t') + info.subject + QLatin1Char('\n');
    text += kText_conference_start_time + QLatin1Char('\t')
            + info.beginTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + kivoTimeZoneSuffix(info.beginTime)
            + QLatin1Char('\n');
    text += kText_conference_detail_host_description_p + QStringLiteral("\t\t") + info.host.name + QLatin1Char('\n');
    text += kText_conference_link + QLatin1Char('\t') + link + QLatin1Char('\n');
    return text;
}

// Works in two asynchronous steps: it asks for the password, then for the share link, and only the
// second answer fills the clipboard. The panel can be gone before either answer, so both callbacks
// test a QPointer first. The analytics event at the end is sent at once and does not wait for the
// copy to succeed.
void KivoConferenceDetailWindow::copyInvitation()
{
    KivoRoomLinkParam param;
    const QTime length = m_info.duration();
    // Whole minutes, so 1:30 becomes 90; an invalid duration becomes 0.
    param.duration = length.isValid() ? length.hour() * 60 + length.minute() : 0;
    param.beginTime = m_info.beginTime;
    param.subject = m_info.subject;
    param.conferenceId = m_info.tokenId;
    param.password = m_info.password;
    param.host = m_info.host.name;

    KivoCoreService *core = KivoCoreService::instance();
    KivoConferenceService *conference = core ? core->conferenceService() : nullptr;
    const QPointer<KivoConferenceDetailWindow> self(this);
    if (conference) {
        conference->queryPassword(m_info.id, m_info.instanceId, this, [self, param](int error, QString password) {
            if (!self) {
                KIVO_LOG(kModule, "[%s][%s] pointr is null");
                return;
            }
            // A failed password query must not turn into an invitation without its password.
            if (error != 0) {
                KivoIndicatorWrapper::showTopTip(self, 3, kText_conference_detail_get_failed, 3000, 0);
                return;
            }
            KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
            KivoPreference *preference = misc ? misc->preference() : nullptr;
            if (!preference)
                return;
            // Copied for the link callback, which runs later and must not depend on m_info still
            // holding this meeting.
            const ConferenceService::KivoConferenceModel info = self->m_info;
            preference->getShareLink(param, self.data(), [self, info, password](QString link, int) {
                if (!self) {
                    KIVO_LOG(kModule, "[%s][%s] pointr is null");
                    return;
                }
                KivoIndicatorWrapper::hideHUD(self.data());
                QGuiApplication::clipboard()->setText(invitationText(info, password, link), QClipboard::Clipboard);
                self->requestNumberTip(false);
                KivoIndicatorWrapper::showTopTip(self, 2, kText_copy_succeeded, 3000, 0);
            });
        });
    }
    if (KivoAnalytics *analytics = core ? core->analytics() : nullptr)
        analytics->trackEventWithMap(QStringLiteral("Meeting_Detail_Invite_PC"),
                                     {{QStringLiteral("detail_invite_operation"), QStringLiteral("copy_text")},
                                      {QStringLiteral("role"), roleText()}});
}

// Shows or hides the tip after 100 ms. It is created on the first request, even if that request is
// to hide it, so the code below can use it without a test. The position is taken when the delay
// ends: centered on the pointer and 10 px below it. The timer is bound to this object and does not
// fire once the panel is destroyed.
void KivoConferenceDetailWindow::requestNumberTip(bool show)
{
    QTimer::singleShot(100, this, [this, show] {
        if (!m_numberTip)
            m_numberTip = makeTip(this, QStringLiteral("conferenceid_hovertip"), QSize(105, 30),
                                  kText_confereccedetail_conferenceid_copy, false);
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        m_numberTip->move(pointer.x() - m_numberTip->width() / 2, pointer.y() + 10);
        m_numberTip->setVisible(show);
        if (show)
            m_numberTip->raise();
    });
}

void KivoConferenceDetailWindow::requestRoomTip(bool show)
{
    QTimer::singleShot(100, this, [this, show] {
        if (!m_roomTip) {
            // A throwaway label that lends its font metrics: the occupant's name is cut to 100 px
            // before it goes into the sentence, so a long name cannot fill the tip.
            QLabel probe;
            const QString who = probe.fontMetrics().elidedText(m_info.room.occupiedBy, Qt::ElideRight, 100);
            m_roomTip = makeTip(this, QStringLiteral("conferenceroom_hovertip"), QSize(226, 46),
                                kText_room_occpuied_by_p.arg(who), true);
        }
        QWidget *owner = m_roomName->parentWidget();
        m_roomTip->move(m_roomName->x() + owner->x() - 62, m_roomName->y() + owner->y() - m_roomTip->height() - 5);
        m_roomTip->setVisible(show);
        if (show)
            m_roomTip->raise();
    });
}

// Slides the panel in from just outside the parent's right edge. In a parent 1200 wide, x runs
// from 1200 to 810, which leaves all 390 px inside. A panel that is already visible is left alone,
// so the slide does not restart.
void KivoConferenceDetailWindow::animationShow()
{
    if (isVisible())
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    setFocus(Qt::ActiveWindowFocusReason);
    const int w = parentWidget() ? parentWidget()->width() : 0;
    // In the home-screen window's coordinates: along its right edge, below its title bar.
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setStartValue(QPoint(w, 52));
    animation->setEndValue(QPoint(w - 390, 52));
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Comes after start(), which has already placed the panel at the start value; shown earlier,
    // it could appear for a moment at its old position.
    show();
    // Measured once the panel is shown and the style sheet's font is in effect. The extra 18 px
    // hold the icon and the spacing of 6 between it and the text.
    m_copyInvite->setFixedWidth(m_copyInvite->fontMetrics().horizontalAdvance(kText_copy_Invite_text) + 18);
}

void KivoConferenceDetailWindow::animationHide()
{
    if (!isVisible())
        return;
    // Stops the remaining chip batches, as a panel on its way out needs no more chips. A plain
    // delete is enough here because this is not the timer's own handler.
    if (m_batchTimer) {
        m_batchTimer->stop();
        delete m_batchTimer;
        m_batchTimer = nullptr;
    }
    // True from the start of the slide until it ends. The window stays visible during that time,
    // so isVisible() alone does not tell that it is leaving; close() follows only when the
    // animation has finished.
    m_hiding = true;
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setStartValue(pos());
    animation->setEndValue(pos() + QPoint(390, 0));
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::Linear);
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        m_hiding = false;
        close();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Splits the subject into lines of at most 320 px, between any two characters and not at words.
// The last line must stay below lastLineLimit so that the tags fit behind it. An empty subject
// gives one empty line, so paintTitle() always has a line to place the tags on.
QStringList KivoConferenceDetailWindow::titleLines(const QString &subject, int lastLineLimit)
{
    const QFontMetrics metrics(pixelFont(18, 75));
    QStringList lines;
    QString rest = subject;
    while (true) {
        if (metrics.horizontalAdvance(rest) < lastLineLimit) {
            lines << rest;
            break;
        }
        // The rest fits on a line but leaves too little space for the tags. Its last character
        // moves to a line of its own and the tags follow there: with a limit of 278, a rest 300
        // wide is split this way.
        if (metrics.horizontalAdvance(rest) <= 320) {
            lines << rest.left(rest.size() - 1) << rest.right(1);
            break;
        }
        // Starting at 1 takes at least one character per round, even one wider than the line, so
        // the outer loop always ends.
        int i = 1;
        while (i < rest.size() && metrics.horizontalAdvance(rest.left(i + 1)) <= 320)
            ++i;
        lines << rest.left(i);
        rest = rest.mid(i);
    }
    return lines;
}

void KivoConferenceDetailWindow::paintTitle()
{
    QPainter painter(m_title);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont titleFont = pixelFont(18, 75);
    painter.setFont(titleFont);
    painter.setPen(QColor(QStringLiteral("#0f0f0f")));
    const QFontMetrics metrics(titleFont);
    // The limits are 320 - 84 and 320 - 42, the same reserves that initByInfo() uses for the
    // title's height. Change them together.
    const QStringList lines = titleLines(m_info.subject, roomTagShown() ? 236 : 278);
    // After the loop e is the right end of the last line and t its top; both tags are placed from
    // these two values.
    int e = 0;
    int t = 0;
    for (int k = 0; k < lines.size(); ++k) {
        const int w = metrics.horizontalAdvance(lines.at(k));
        painter.drawText(QRect(0, 26 * k, w, 20), Qt::AlignLeft | Qt::AlignVCenter, lines.at(k));
        e = w;
        t = 26 * k;
    }
    const StatusLook look = statusLook(m_info.status);
    const QFont tagFont = pixelFont(10);
    const int tw = QFontMetrics(tagFont).horizontalAdvance(look.text);
    QPainterPath tag;
    // Begins 6 px after the title and is 12 px wider than its text. With e = 100 and a text 30
    // wide it covers 106 to 148, and the room tag below starts at 100 + 54 = 154, again 6 px
    // further on.
    tag.addRoundedRect(QRectF(e + 6, t + 2, tw + 12, 16), 2, 2);
    painter.fillPath(tag, QColor(QString::fromLatin1(look.fill)));
    painter.setFont(tagFont);
    painter.setPen(QColor(QString::fromLatin1(look.color)));
    painter.drawText(QRect(e + 10, t + 2, tw, 16), Qt::AlignCenter, look.text);
    if (roomTagShown()) {
        QPainterPath occupied;
        occupied.addRoundedRect(QRectF(e + 54, t + 2, 36, 16), 2, 2);
        painter.fillPath(occupied, QColor(QStringLiteral("#ffeaea")));
        painter.setPen(QColor(QStringLiteral("#ff5b4c")));
        painter.drawText(QRect(e + 58, t + 2, 30, 16), Qt::AlignCenter, kText_room_occupied);
    }
}

// Draws gray bars in place of the content while it loads. The three arrays belong together by
// index, and each gap lies above its bar: the first bar starts at 24, the second at 24 + 24 + 8 =
// 56, the third at 56 + 20 + 27 = 103. The line at 92 therefore falls between the second and the
// third.
void KivoConferenceDetailWindow::paintLoading(QWidget *page)
{
    QPainter painter(page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(QStringLiteral("#F0F0F0")));
    painter.setBrush(QColor(QStringLiteral("#F0F0F0")));
    const int widths[] = {342, 150, 342, 306, 342, 206, 118, 342};
    const int heights[] = {24, 20, 24, 24, 110, 24, 24, 40};
    const int gaps[] = {24, 8, 27, 12, 12, 12, 12, 111};
    int top = 0;
    for (int i = 0; i < 8; ++i) {
        top += gaps[i];
        painter.drawRoundedRect(QRect(24, top, widths[i], heights[i]), 2, 2);
        top += heights[i];
    }
    painter.setPen(QColor(QStringLiteral("#EBEDF0")));
    painter.drawLine(10, 92, 380, 92);
}

// Paints on child widgets without subclassing them, which works because the filter runs while
// their paint event is being delivered. Returning true replaces the title label's own painting;
// returning false lets the other widgets paint as usual afterwards. These branches do not reach
// KivoWindow's filter, while the hover events below go on to it.
bool KivoConferenceDetailWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_title && type == QEvent::Paint) {
        paintTitle();
        return true;
    }
    if (watched == m_loadingPage && type == QEvent::Paint) {
        paintLoading(m_loadingPage);
        return false;
    }
    if (watched == m_separator && type == QEvent::Paint) {
        QPainter painter(m_separator);
        painter.setPen(QColor(QStringLiteral("#ebedf0")));
        painter.drawLine(10, 0, 370, 0);
        return false;
    }
    // A click anywhere on the error page asks for the meeting again, with the ids from
    // setConferenceId().
    if (watched == m_errorPage && type == QEvent::MouseButtonPress) {
        emit refreshRequest(m_conferenceId, m_instanceId);
        return false;
    }
    if (watched == m_number && (type == QEvent::Enter || type == QEvent::Leave)) {
        requestNumberTip(type == QEvent::Enter);
    } else if ((watched == m_roomName || watched == m_capacity) && (type == QEvent::Enter || type == QEvent::Leave)
               && m_info.room.occupied && m_info.status == 2 && m_info.canModify) {
        requestRoomTip(type == QEvent::Enter);
    }
    return KivoWindow::eventFilter(watched, event);
}
