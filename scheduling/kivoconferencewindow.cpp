/*
 * Builds the form that arranges a meeting (type 0) or edits the one in m_info, and reads its
 * values back. The constructor creates the rows through the build methods, then divides the width
 * between titles, date, start time and weekly box. The fields' texts are the state: duration,
 * beginDateTime and password parse them when asked. Choosing a date or an hour rebuilds the start
 * lists, so that times already past today are disabled. onSave refuses an empty duration, keeps
 * the device defaults and emits conferenceOperation. Attendee chips are added in batches by a
 * timer and kept in m_chips, apart from the host's.
 */
#include "scheduling/kivoconferencewindow.h"

#include "app/kivouitexts.h"
#include "home/kivocalendarwidget.h"
#include "home/kivocalendarwindow.h"
#include "home/kivoconferencecalendarhint.h"
#include "home/kivohomeclock.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotipicon.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferenceroomdelegate.h"
#include "scheduling/kivohierarchysearchtabledelegate.h"
#include "services/kivoanalytics.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowidget.h"
#include "scheduling/kivoattendeeslabel.h"
#include "scheduling/kivoconferencetimedelegate.h"
#include "scheduling/kivoconferencetimemodel.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "scheduling/kivotimeselecteditor.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExpValidator>
#include <QSet>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QStyleOption>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr char kModule[] = "Home_Conference";
// Chips are created in portions so that a long attendee list does not hold up the form. With 120
// attendees the constructor takes 50, the first tick 50 and the second 20; the third tick finds
// nothing left and ends the timer.
constexpr int kChipBatch = 50;
constexpr int kChipIntervalMs = 250;
// What the start row leaves the weekly box at least: its mark and a few letters.
constexpr int kWeeklyMarkWidth = 48;
// What the date field leaves free after its longest text, so that the weekday does not fill it.
constexpr int kDateEndGap = 10;
// Between the waiting room's title and its info icon.
constexpr int kTitleIconGap = 6;

QString twoDigits(int n)
{
    // Pads to two digits with zeros, 7 to "07", which is the form the hour and minute lists are
    // searched in.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QVariant serverConfig(int type, const QVariant &fallback)
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core ? core->appMiscService() : nullptr;
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    // The fallback is used only when a link of the service chain is missing; otherwise the
    // preference's answer is returned as it is, whatever it holds.
    return preference ? preference->getServerConfig(type) : fallback;
}

KivoAnalytics *analyticsOf()
{
    KivoCoreService *core = KivoCoreService::instance();
    // Null without a core service, so callers test the result and tracking is then skipped.
    return core ? core->analytics() : nullptr;
}

void trackPlain(const QString &event)
{
    if (KivoAnalytics *analytics = analyticsOf())
        analytics->trackPlainEvent(event);
}

void trackFlag(const QString &event, const QString &key, bool on)
{
    if (KivoAnalytics *analytics = analyticsOf())
        analytics->trackEventWithFlag(event, key, on);
}

void trackFlag(const QString &event, bool on)
{
    trackFlag(event, QStringLiteral("is_on"), on);
}

QHBoxLayout *rowLayout(QWidget *owner = nullptr)
{
    // Without an owner the layout has no parent yet and must be added to another layout, which
    // then takes it over.
    auto *layout = owner ? new QHBoxLayout(owner) : new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedSize(80, 34);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // alignRowTitles finds the row titles by this property; a title without it would keep its 80
    // pixels while the others widen.
    label->setProperty("row_title", true);
    return label;
}

// A row of check boxes wider than its place: the boxes' texts give up equal shares of the excess,
// elided, each with its whole text as tool tip.
void elideToFit(QWidget *row, int width, const QList<QCheckBox *> &boxes)
{
    // Call this once for a row: it replaces the boxes' texts with elided ones, and a second call
    // would take those for the whole texts. The row must be polished first, since the size hint
    // depends on the style sheet's font.
    const int over = row->layout()->sizeHint().width() - width;
    if (over <= 0 || boxes.isEmpty())
        return;
    // Rounded up, with 2 pixels to spare, so that the shares cover the excess: 15 pixels over with
    // two boxes gives (15 + 1) / 2 + 2 = 10 each.
    const int share = (over + boxes.size() - 1) / boxes.size() + 2;
    for (QCheckBox *box : boxes) {
        const QFontMetrics metrics(box->font());
        const QString whole = box->text();
        // a tip of the box's own stays below the whole text
        box->setToolTip(box->toolTip().isEmpty() ? whole : whole + QLatin1Char('\n') + box->toolTip());
        box->setText(metrics.elidedText(whole, Qt::ElideRight, metrics.horizontalAdvance(whole) - share));
    }
}

// The width, never below `least`, at which the line edit shows each of texts whole: the text
// area the style leaves inside the frame, less the edit's text margins, its own 2 pixels on each
// side and the cursor's pixel after the text.
int widthShowingWhole(QLineEdit *edit, const QStringList &texts, int least)
{
    edit->ensurePolished(); // in the font and frame of the style sheet
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, least, edit->height());
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const int area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width();
    const QMargins margins = edit->textMargins();
    // What the field needs besides its text, found by measuring it at a known width. With a least
    // of 160, an area of 150 and no text margins it is 160 - 150 + 5 = 15, so a widest text of 180
    // asks for 195 pixels.
    const int chrome = least - area + margins.left() + margins.right() + 2 * 2 + 1;
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, edit->fontMetrics().horizontalAdvance(text));
    return qMax(least, widest + chrome);
}

// The width of the form's rows: the window less its shadow and side margins.
int formWidth(const QWidget *window)
{
    // The 80 is the left and right margin of 40 each that the constructor gives the container's
    // layout. The window is 540 plus the shadow wide, so the result is 460; the window's size must
    // be fixed before this is called.
    return window->width() - 2 * KivoWindowShadowEffect::toLimitedBlurRadius(16, false) - 80;
}

// The start-time threshold tip: 155 wide, wider where its text is longer (the text stays on one
// line, with 2 px to spare on each side for the letters' edges), never wider than the form's rows.
void fitThresholdTip(QWidget *tip, int rowWidth)
{
    auto *label = tip->findChild<QLabel *>(QStringLiteral("begin_time_text"));
    if (!label)
        return;
    label->ensurePolished();
    // The 24 is the label's side margins of 10 each plus the 2 spare pixels on each side. A text
    // of 200 gives 224, one of 131 or less gives 155, and rowWidth caps both.
    tip->setFixedWidth(qMin(qMax(155, label->fontMetrics().horizontalAdvance(label->text()) + 24), rowWidth));
}

// The row titles share one width: 80, or the widest title where a language's titles are longer,
// so that the fields of every row still start at one line.
int alignRowTitles(QWidget *form)
{
    // Works on the labels that exist when it is called, at any depth, so every row must have been
    // built before it.
    QList<QLabel *> titles;
    int width = 80;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (!label->property("row_title").toBool())
            continue;
        // The size hint is right only in the font of the style sheet, which polishing applies.
        label->ensurePolished();
        width = qMax(width, label->sizeHint().width());
        titles << label;
    }
    for (QLabel *label : qAsConst(titles))
        label->setFixedWidth(width);
    return width;
}

KivoToolButton *formButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedSize(86, 34);
    button->setText(text);
    return button;
}

void repolish(QWidget *widget)
{
    // Qt does not apply style sheet rules that depend on a dynamic property again when the
    // property changes; taking the style off and putting it on does.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

// The order of the steps matters: the window's size comes before formWidth is used, the date field
// before the start time, and all titled rows before alignRowTitles. A parent that is not a widget
// leaves the window without one.
KivoConferenceWindow::KivoConferenceWindow(int type, const KivoConferenceFormOptions &options,
                                           const ConferenceService::KivoConferenceModel &info,
                                           QObject *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("conference_arrange"), flags, qobject_cast<QWidget *>(parent), 1)
    , m_type(type)
    , m_options(options)
    , m_info(info)
{
    // What isModified compares the password field with when a meeting is edited; setPassword
    // replaces it.
    m_savedPassword = info.password;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setCloseAction(1);
    // The content is 540 x 498 (546 with rooms); the shadow lies around it.
    const int shadow = 2 * KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    // formWidth derives the room for every row from this width, and onAdvanceClicked later changes
    // only the height.
    setFixedSize(540 + shadow, (options.serviceModeTwo ? 546 : 498) + shadow);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setBoundingRect(QRect());
    setDragable(true);
    installEventFilter(this);
    setWindowModality(Qt::ApplicationModal);

    auto *central = new QWidget(this);
    setupCentralWidget(central, true);
    m_container = new QWidget(central);
    m_container->setObjectName(QStringLiteral("container"));

    auto *title = new QLabel(m_type != 0 ? kText_conference_edit : kText_conference_arrange, m_container);
    title->setObjectName(QStringLiteral("title_label"));
    title->setFixedHeight(72);
    title->setAttribute(Qt::WA_TranslucentBackground);
    auto *titleRow = rowLayout();
    titleRow->addWidget(title);
    titleRow->addStretch();

    auto *form = new QFormLayout;
    form->setSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(14);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QLabel *subjectLabel = rowLabel(kText_conference_title, m_container);
    subjectLabel->setObjectName(QStringLiteral("conference_label_subject"));
    form->addRow(subjectLabel, buildSubject(m_container));

    auto *startRow = new QWidget(m_container);
    auto *startLayout = rowLayout(startRow);
    m_dateEdit = new QLineEdit(startRow);
    m_dateEdit->setObjectName(QStringLiteral("conference_edit_begintime"));
    m_dateEdit->setFixedSize(options.serviceModeTwo ? 180 : 160, 34);
    m_dateEdit->setEnabled(isEditable());
    m_dateEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // the date is picked in the calendar: keys typed here would break the text every reader parses
    m_dateEdit->setReadOnly(true);
    m_dateEdit->installEventFilter(this);
    // A null begin time stands for a meeting without a start yet, which is proposed for today.
    m_dateEdit->setText(dateFieldText(info.beginTime.isNull() ? KivoHomeClock::today()
                                                               : info.beginTime.date()));
    // restoreFields writes this text back.
    m_initialDateText = m_dateEdit->text();
    // Connected after the first text is set, so filling the form does not announce a change of
    // time.
    connect(m_dateEdit, &QLineEdit::textChanged, this, &KivoConferenceWindow::conferenceTimeChanged);
    startLayout->addWidget(m_dateEdit);
    startLayout->addSpacing(8);
    // Must follow the date text above: buildStartTime reads it through fieldDate to decide which
    // times are already past.
    buildStartTime(startRow);
    m_startEditor->setEnabled(isEditable());
    startLayout->addWidget(m_startEditor);
    startLayout->addSpacing(14);
    m_weekly = new QCheckBox(kText_conference_weekly, startRow);
    m_weekly->setObjectName(QStringLiteral("conference_checkbox_weekly"));
    m_weekly->setFixedHeight(16);
    // in the skin's small size: the row is as wide as the fields before it leave
    KivoThemer::setTextRole(m_weekly, QStringLiteral("small"));
    m_weekly->setEnabled(isEditable());
    m_weekly->setChecked(info.recurrence.enabled);
    // A weekly meeting with this flag keeps its recurrence: the box stays checked, cannot be
    // changed, and tells why in its tool tip.
    if (m_type == 1 && info.recurrence.enabled && info.updateFlag == 1) {
        m_weekly->setEnabled(false);
        m_weekly->setToolTip(kText_conference_cancel_weekly_failed_p);
    }
    if (options.serviceModeTwo)
        m_weekly->hide();
    // Connected after the box got its first state, so only later changes are tracked.
    connect(m_weekly, &QCheckBox::stateChanged, this,
            [](int state) { trackFlag(QStringLiteral("Schedule_Weekly"), state == Qt::Checked); });
    startLayout->addWidget(m_weekly);
    startLayout->addStretch();
    form->addRow(rowLabel(kText_conference_start_time, m_container), startRow);
    setupCalendar();

    form->addRow(rowLabel(kText_conference_duration, m_container), buildDuration(m_container));
    form->addRow(rowLabel(kText_attendee, m_container), buildAttendeeSearch(m_container));

    auto *chipRow = new QWidget(m_container);
    buildChipArea(chipRow);

    QWidget *roomRow = options.serviceModeTwo ? buildRoom(m_container) : nullptr;
    QWidget *passwordRow = buildPassword(m_container);
    QWidget *options_ = buildOptions(m_container);
    // The shared title width decides what the fields may take. With titles of 80 the subject gets
    // 460 - 80 - 10 = 370; with titles of 110 it gets 340.
    const int titleWidth = alignRowTitles(m_container);
    // Beside a wider title column the subject takes what its row leaves: none of it lies past the
    // window's edge, out of sight and out of reach of a click.
    m_subjectEdit->setFixedWidth(qMin(370, formWidth(this) - titleWidth - 10));
    // The date field shows every weekday's date whole (the calendar may pick any day, and some
    // languages name a weekday at length), as far as the start time and the weekly box's mark
    // leave room in the row.
    QStringList week;
    // Seven days in a row cover each weekday once, whichever day it is today.
    for (int day = 0; day < 7; ++day)
        week << dateFieldText(KivoHomeClock::today().addDays(day));
    // A weekday's name does not run up to the field's edge: the longest keeps a gap after it. Where
    // the row has not that much room, the start time gives up what its own text does not need.
    const int dateWanted = widthShowingWhole(m_dateEdit, week, m_dateEdit->width()) + kDateEndGap;
    // The size hint counts only in the final font, and a hidden box takes no room in the row.
    m_weekly->ensurePolished();
    const int weeklyWidth = m_weekly->isHidden() ? 0 : m_weekly->sizeHint().width();
    // Taken off are the title, the form's gap of 10 after it, and the gaps of 8 and 14 around the
    // start time. With titles of 80 this leaves 460 - 80 - 10 - 8 - 14 = 348 for date, start time
    // and weekly box.
    const int rowRoom = formWidth(this) - titleWidth - 10 - 8 - 14;
    const int wholeRoom = rowRoom - m_startEditor->width() - weeklyWidth;
    if (dateWanted > wholeRoom) {
        // (its line edit fills it; the time, its icon's margin and as much room after it as the date keeps)
        const int timeLeast = widthShowingWhole(m_startEditor->lineEdit(), {QStringLiteral("00:00")}, 0) + kDateEndGap;
        // The start time gives up no more than is missing and no more than it can spare. At a
        // width of 110, with a weekly box of 60, the date may have 348 - 110 - 60 = 178. If it
        // wants 190, 12 are missing, and a time that needs 70 can spare 40, so 12 are given. The
        // lower bound of 0 covers a time that needs more than it has.
        const int given = qBound(0, qMin(m_startEditor->width() - timeLeast, dateWanted - wholeRoom), m_startEditor->width());
        m_startEditor->setFixedSize(m_startEditor->width() - given, m_startEditor->height());
    }
    // Here the weekly box counts with its least width only, since its text can be elided. In the
    // example above that is 348 - 98 - 48 = 202, enough for the wanted 190. The date field keeps
    // at least the width it had.
    const int dateRoom = rowRoom - m_startEditor->width() - kWeeklyMarkWidth;
    m_dateEdit->setFixedWidth(qMax(m_dateEdit->width(), qMin(dateWanted, dateRoom)));
    // the start row's check box gives up room to the date and time fields where its text is long
    startRow->ensurePolished();
    // Comes last because it measures the row with the final widths of the date and start fields.
    elideToFit(startRow, formWidth(this) - titleWidth - 10, {m_weekly});

    m_cancelButton = formButton(QStringLiteral("conference_btn_cancel"), kText_cancel, m_container);
    // Cancelling only emits the signal with the form's type; the window does not close itself
    // here.
    connect(m_cancelButton, &KivoToolButton::clicked, this, [this] { emit conferenceEidtCancel(m_type); });
    m_saveButton = formButton(QStringLiteral("conference_btn_arrange"),
                              m_type != 0 ? kText_conference_save : kText_arrange, m_container);
    connect(m_saveButton, &KivoToolButton::clicked, this, &KivoConferenceWindow::onSave);
    auto *buttonRow = rowLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addSpacing(14);
    buttonRow->addWidget(m_saveButton);

    auto *main = new QVBoxLayout(m_container);
    main->setSpacing(0);
    // The side margins of 40 are counted in formWidth; change both together.
    main->setContentsMargins(40, 0, 40, 24);
    main->addLayout(titleRow);
    main->addSpacing(2);
    main->addLayout(form);
    main->addSpacing(8);
    main->addWidget(chipRow);
    main->addSpacing(14);
    if (roomRow) {
        main->addWidget(roomRow);
        main->addSpacing(14);
    }
    main->addWidget(passwordRow);
    main->addSpacing(14);
    // The button is placed outside the option panel, so it stays in reach while the panel is
    // hidden.
    main->addWidget(m_advanceButton, 0, Qt::AlignLeft);
    main->addSpacing(6);
    main->addWidget(options_);
    main->addSpacing(14);
    main->addLayout(buttonRow);

    const int r = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    auto *outer = new QHBoxLayout(central);
    outer->setSpacing(0);
    outer->setContentsMargins(r, r, r, r);
    outer->addWidget(m_container);
    // The shadow lies in the window's margins: they must let the desktop show through (the white
    // of the form is painted by the shadow inside them).
    if (r > 0)
        setAttribute(Qt::WA_TranslucentBackground);
    new KivoWindowShadowEffect(this, r, false, false);

    // Runs from the event loop, after the constructor has returned. The window is the receiver, so
    // the call is dropped if the window is destroyed first.
    if (m_roomEditor)
        QTimer::singleShot(0, this, &KivoConferenceWindow::applyRoomText);
}

KivoConferenceWindow::~KivoConferenceWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The timer has no parent and is deleted here if chips were still being added; once the
    // filling has ended the pointer is null and this does nothing.
    delete m_fillTimer;
}

QWidget *KivoConferenceWindow::buildSubject(QWidget *parent)
{
    m_subjectEdit = new QLineEdit(parent);
    m_subjectEdit->setObjectName(QStringLiteral("conference_lineedit_subject"));
    m_subjectEdit->setFixedSize(370, 34);
    m_subjectEdit->setMaxLength(60);
    m_subjectEdit->setEnabled(isEditable());
    m_subjectEdit->installEventFilter(this);
    if (!m_info.subject.isEmpty()) {
        m_subjectEdit->setText(m_info.subject);
    } else {
        // The proposed subject is placeholder and text at once: eventFilter recognises it by
        // comparing the two, clears it when the field gets the focus and puts it back when the
        // field is left empty.
        m_subjectEdit->setPlaceholderText(defaultSubject());
        m_subjectEdit->setText(defaultSubject());
    }
    connect(m_subjectEdit, &QLineEdit::editingFinished, this,
            [] { trackPlain(QStringLiteral("Schedule_Name")); });
    return m_subjectEdit;
}

QString KivoConferenceWindow::defaultSubject() const
{
    return kText_conference_default_title_placeholder_p.arg(m_info.host.name);
}

QString KivoConferenceWindow::subject() const
{
    const QString text = m_subjectEdit->text();
    // The field may be empty while it has the focus, because eventFilter clears a proposed
    // subject; the placeholder then still supplies it.
    return text.isEmpty() ? m_subjectEdit->placeholderText() : text;
}

void KivoConferenceWindow::setupCalendar()
{
    m_calendar = new KivoCalendarWindow(this);
    m_calendar->setObjectName(QStringLiteral("day_calendar"));
    m_calendar->setHideOnSelect(true);
    m_calendar->hide();
    // Lets eventFilter see presses that reach the open calendar, including those beside it.
    m_calendar->installEventFilter(this);
    if (KivoCalendarWidget *widget = m_calendar->calendarWidget())
        connect(widget, &KivoCalendarWidget::requestPaintHint, KivoConferenceCalendarHint::instance(),
                &KivoConferenceCalendarHint::paintHint);
    connect(m_calendar, &KivoCalendarWindow::dateSelected, this, &KivoConferenceWindow::onDateSelected);
}

void KivoConferenceWindow::showCalendar()
{
    const QDate date = fieldDate();
    // The calendar starts 8 pixels left of the field and 32 below its top, so it overlaps the
    // field's height of 34 by 2 pixels.
    m_calendar->move(m_dateEdit->mapToGlobal(QPoint(0, 0)) + QPoint(-8, 32));
    m_calendar->setSelectedDate(date, true);
    QString sheet;
    // The sheet is asked for at each opening; if the theme has none, the calendar keeps the style
    // it has.
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("calendar_widget"), sheet)) {
        m_calendar->setStyleSheet(sheet);
        m_calendar->style()->unpolish(m_calendar);
        m_calendar->style()->polish(m_calendar);
    }
    m_calendar->show();
    m_calendar->raise();
}

void KivoConferenceWindow::onDateSelected(const QDate &date)
{
    m_calendar->hide();
    const QDate today = KivoHomeClock::today();
    // A day before today is replaced by today, so the field does not take a past date from the
    // calendar.
    const QDate shown = date <= today ? today : date;
    m_dateEdit->setText(dateFieldText(shown));
    m_calendar->setSelectedDate(shown, true);
    // Also writes the start time anew, so a time typed before the date was picked is replaced.
    refreshStartTimeLists(date <= today);
    // Emitted even if the date text stayed the same, where textChanged is silent, and after the
    // lists and the start time are up to date for whoever reads them.
    emit conferenceTimeChanged();
}

QWidget *KivoConferenceWindow::buildDuration(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = rowLayout(row);
    // A record without a duration (a new meeting) proposes two hours.
    const QTime value = m_info.durationMinutes() > 0 ? m_info.duration() : QTime();
    const int hours = value.isValid() ? value.hour() : 2;
    const int minutes = value.isValid() ? value.minute() : 0;

    // Hours and minutes differ only in name, rows and text, so one function builds both; the model
    // comes back through the pointer argument because the window keeps it as a member.
    auto makeEditor = [this, row](const QString &name, KivoConferenceTimeModel **model,
                                  const QVector<KivoConferenceTimeItem> &items, const QString &text) {
        auto *editor = new KivoListViewEditor(QString(), row);
        editor->setObjectName(name);
        editor->setFixedSize(100, 34);
        editor->setMaxPopupHeight(152);
        editor->setPopupWidth(100);
        editor->setRowHeight(34);
        editor->setPopupMargins(0, 10, 0, 10);
        editor->setPopupFlags(4);
        editor->setFilterEnabled(false);
        // Typing is off, so the text stays in the shape that duration can parse.
        editor->lineEdit()->setReadOnly(true);
        editor->setEnabled(isEditable());
        *model = new KivoConferenceTimeModel(this);
        (*model)->setItems(items);
        editor->setModel(*model);
        editor->tableView()->setColumnWidth(0, 100);
        auto *delegate = new KivoConferenceTimeDelegate(this);
        editor->tableView()->setItemDelegate(delegate);
        connect(editor, &KivoListViewEditor::listViewHoverStateChanged, delegate,
                &KivoConferenceTimeDelegate::showHoverHighlight);
        // The text is written before a row is looked for: a duration of 37 minutes is not among
        // the steps of five, yet the field still shows it.
        editor->lineEdit()->setText(text);
        const int current = editor->findText(text);
        if (current >= 0)
            editor->setCurrentIndex(current);
        // Connected last, so the first text does not count as a change of time.
        connect(editor, &KivoListViewEditor::editTextChanged, this, &KivoConferenceWindow::conferenceTimeChanged);
        return editor;
    };

    QVector<KivoConferenceTimeItem> hourItems;
    for (int h = 0; h < 24; ++h)
        hourItems.append({QString::number(h) + kText_hour, true});
    QVector<KivoConferenceTimeItem> minuteItems;
    // Twelve rows, 0 to 55, so a row number is the minutes divided by five; an hour row is the
    // hour itself.
    for (int m = 0; m < 60; m += 5)
        minuteItems.append({QString::number(m) + kText_minute_p, true});
    // Kept for restoreFields, and built like the row texts so that findText can match them.
    m_initialHourText = QString::number(hours) + kText_hour;
    m_initialMinuteText = QString::number(minutes) + kText_minute_p;
    m_hourEditor = makeEditor(QStringLiteral("conference_listview_durationhour"), &m_durationHourModel,
                              hourItems, m_initialHourText);
    m_minuteEditor = makeEditor(QStringLiteral("conference_listview_durationminute"), &m_durationMinuteModel,
                                minuteItems, m_initialMinuteText);
    layout->addWidget(m_hourEditor);
    layout->addSpacing(8);
    layout->addWidget(m_minuteEditor);
    layout->addStretch();
    return row;
}

QTime KivoConferenceWindow::duration() const
{
    // Takes the digits in front of the unit, so at least one other character must follow them:
    // "45" with its unit gives 45. A text that does not match counts as 0, and two zeros are a
    // length that onSave refuses.
    static const QRegularExpression number(QStringLiteral("(\\d+)\\D+"));
    const int hours = number.match(m_hourEditor->lineEdit()->text()).captured(1).toInt();
    const int minutes = number.match(m_minuteEditor->lineEdit()->text()).captured(1).toInt();
    return QTime(hours, minutes, 0, 0);
}

int KivoConferenceWindow::durationHourIndex() const
{
    return m_hourEditor->currentIndex();
}

int KivoConferenceWindow::durationMinuteIndex() const
{
    return m_minuteEditor->currentIndex();
}

void KivoConferenceWindow::setDurationHourIndex(int row)
{
    // The row is the hour: row 3 stands for 3 hours.
    m_hourEditor->setCurrentIndex(row);
}

void KivoConferenceWindow::setDurationMinuteIndex(int row)
{
    // The rows are five minutes apart: row 6 stands for 30 minutes.
    m_minuteEditor->setCurrentIndex(row);
}

QWidget *KivoConferenceWindow::buildAttendeeSearch(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = rowLayout(row);
    // The clear button is the field's only cross; the drop button shows the list's arrow.
    m_attendeeEditor = new KivoListViewEditor(QStringLiteral("conference_arrow_down"), row, true);
    m_attendeeEditor->setObjectName(QStringLiteral("conference_listview_search"));
    m_attendeeEditor->setPopupContentsMargins(0, 0, 8, 0);
    m_attendeeEditor->setFixedSize(260, 34);
    m_attendeeEditor->setMaxPopupHeight(152);
    m_attendeeEditor->setPopupWidth(260);
    m_attendeeEditor->setRowHeight(34);
    m_attendeeEditor->setPopupMargins(0, 10, 0, 10);
    m_attendeeEditor->setPopupFlags(8);
    m_attendeeEditor->setFilterEnabled(false);
    m_attendeeEditor->setClearOnSelect(true);
    m_attendeeEditor->setExpandedIconName(QStringLiteral("conference_arrow_up"));
    if (m_attendeeEditor->defaultButton())
        m_attendeeEditor->defaultButton()->setFixedSize(10, 10);
    // The delegate belongs to the window, since the table view does not own it.
    m_attendeeEditor->tableView()->setItemDelegate(new KivoHierarchySearchTableDelegate(this));
    QLineEdit *edit = m_attendeeEditor->lineEdit();
    // The server's setting of type 1 selects the hint; without a preference service the fallback
    // of 1 selects the first text.
    edit->setPlaceholderText(serverConfig(1, 1).toInt() == 1 ? kText_conference_enterprise_search_tip_p
                                                             : kText_conference_enterprise_search_tip_no_cellphone);
    // With no context menu in this field, eventFilter can tidy a keyboard paste before it arrives.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::editingFinished, this, [] { trackPlain(QStringLiteral("Schedule_Attendee")); });
    // Beside titles of 80, the search field of 260 and the gap of 6 leave this button 370 - 266 =
    // 104 pixels.
    m_addAttendees = new KivoToolButton(QString(), row);
    m_addAttendees->setObjectName(QStringLiteral("conference_btn_add_attendees"));
    m_addAttendees->setText(kText_conference_add_from_hierarchy);
    // the field is 370 wide: a longer text is elided beside the search, whole in the tool tip
    m_addAttendees->setMinimumWidth(1);
    m_addAttendees->setElidedTextToolTip(true);
    connect(m_addAttendees, &KivoToolButton::clicked, this, &KivoConferenceWindow::openMemberSelectWindow);
    layout->addWidget(m_attendeeEditor);
    // apart from the field as the room row's button is from its drop-down
    layout->addSpacing(6);
    layout->addWidget(m_addAttendees);
    layout->addStretch();
    return row;
}

QWidget *KivoConferenceWindow::buildRoom(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = rowLayout(row);
    // Built only in service mode two. In the other mode this editor and the select button stay
    // null, which is why the methods that use them test for it.
    m_roomEditor = new KivoListViewEditor(QStringLiteral("conference_arrow_down"), row);
    m_roomEditor->setObjectName(QStringLiteral("conference_listview_room"));
    m_roomEditor->setPopupContentsMargins(0, 0, 8, 0);
    m_roomEditor->setFixedSize(248, 34);
    m_roomEditor->setMaxPopupHeight(152);
    m_roomEditor->setPopupWidth(248);
    m_roomEditor->setRowHeight(34);
    m_roomEditor->setPopupMargins(0, 10, 0, 10);
    m_roomEditor->setPopupFlags(4);
    m_roomEditor->setFilterEnabled(false);
    m_roomEditor->setClearOnSelect(false);
    m_roomEditor->setButtonAlwaysVisible(true);
    m_roomEditor->setExpandedIconName(QStringLiteral("conference_arrow_up"));
    m_roomEditor->lineEdit()->setReadOnly(true);
    if (m_roomEditor->defaultButton())
        m_roomEditor->defaultButton()->setFixedSize(10, 10);
    auto *delegate = new KivoConferenceRoomDelegate(this);
    m_roomEditor->tableView()->setItemDelegate(delegate);
    connect(m_roomEditor, &KivoListViewEditor::listViewHoverStateChanged, delegate,
            &KivoConferenceRoomDelegate::setHoverHighlight);
    // The editor itself is not disabled: the property and the grey sheet mark it for the style,
    // and only the select button is switched off. setFieldsEnabled follows the same scheme.
    m_roomEditor->setProperty("disabled", !isEditable());
    if (!isEditable()) {
        m_roomEditor->setStyleSheet(QStringLiteral(" QLineEdit {background-color: #fafafa; border: 1px solid #e6e8eb; }"));
        repolish(m_roomEditor);
    }
    m_selectRoom = new KivoToolButton(QString(), row);
    m_selectRoom->setObjectName(QStringLiteral("conference_btn_select_room"));
    m_selectRoom->setText(kText_room_option_p);
    m_selectRoom->setEnabled(isEditable());
    connect(m_selectRoom, &KivoToolButton::clicked, this, &KivoConferenceWindow::openRoomSelectWindow);
    layout->addWidget(rowLabel(kText_board_room, row));
    // The title is placed inside this row instead of the form layout, so the gap of 10 is added by
    // hand to line the field up with the form's rows.
    layout->addSpacing(10);
    layout->addWidget(m_roomEditor);
    layout->addSpacing(6);
    layout->addWidget(m_selectRoom);
    layout->addStretch();
    return row;
}

void KivoConferenceWindow::applyRoomText()
{
    // A record without a room name or with a capacity below 1 leaves the field as it is.
    if (!m_roomEditor || m_info.room.name.isEmpty() || m_info.room.capacity < 1)
        return;
    const QFontMetrics metrics(m_roomEditor->lineEdit()->font());
    // The name is cut to 150 of the field's 248 pixels so that the capacity stays visible. A room
    // Atrium for 12 shows as Atrium(12, the word for people and the closing bracket.
    m_roomEditor->lineEdit()->setText(QStringLiteral("%1(%2%3)")
                                          .arg(metrics.elidedText(m_info.room.name, Qt::ElideRight, 150))
                                          .arg(m_info.room.capacity)
                                          .arg(kText_room_people_p));
}

void KivoConferenceWindow::setRoomIndex(int row)
{
    if (m_roomEditor)
        m_roomEditor->setCurrentIndex(row);
}

QWidget *KivoConferenceWindow::buildPassword(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = rowLayout(row);
    m_passwordChoice = new QComboBox(row);
    // looked after by the form's style sheet, as the form's other lists
    m_passwordChoice->setObjectName(QStringLiteral("conference_combo_password"));
    m_passwordChoice->setFixedSize(130, 34);
    m_passwordChoice->setEnabled(isEditable());
    auto *view = new QListView(m_passwordChoice);
    view->setObjectName(QStringLiteral("conference_combo_password_list"));
    view->setContentsMargins(12, 0, 0, 0);
    m_passwordChoice->setView(view);
    // rows drawn by the style sheet's item rules (the style's own menu rows ignore them)
    m_passwordChoice->setItemDelegate(new QStyledItemDelegate(m_passwordChoice));
    // Row 0 is no password and row 1 is a password; password, isModified and restoreFields rely on
    // this order.
    m_passwordChoice->setModel(new QStringListModel({kText_not_setting_pwd, kText_setting_pwd}, m_passwordChoice));
    m_passwordChoice->setCurrentIndex(m_info.encrypted ? 1 : 0);

    m_passwordEdit = new QLineEdit(row);
    m_passwordEdit->setFixedSize(220, 34);
    m_passwordEdit->setEnabled(isEditable());
    m_passwordEdit->setPlaceholderText(kText_conference_pwd_input_tip);
    // Limits typing to one to six digits. Text set by the program does not pass through a
    // validator.
    m_passwordEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{1,6}"), Qt::CaseSensitive),
                                                      m_passwordEdit));
    m_passwordEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_passwordEdit->hide();
    // Connected after the first choice was set: the handler uses m_saveButton, which the
    // constructor creates only after this row. Until someone changes the choice or calls
    // setPassword, the field stays hidden.
    connect(m_passwordChoice, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        trackPlain(QStringLiteral("Schedule_Password"));
        if (text == kText_not_setting_pwd) {
            // The field is hidden but not emptied, so going back to a password finds the digits
            // again and leaves saving enabled.
            m_passwordEdit->hide();
            m_saveButton->setEnabled(true);
        } else {
            m_passwordEdit->show();
            // Choosing a password without entering one blocks saving; the textChanged handler
            // below enables it again with the first digit.
            if (m_passwordEdit->text().isEmpty())
                m_saveButton->setEnabled(false);
        }
    });
    connect(m_passwordEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_saveButton->setEnabled(!text.isEmpty()); });

    layout->addWidget(rowLabel(kText_conference_pwd, row));
    layout->addSpacing(10);
    layout->addWidget(m_passwordChoice);
    layout->addSpacing(8);
    layout->addWidget(m_passwordEdit);
    layout->addStretch();
    return row;
}

QString KivoConferenceWindow::password() const
{
    // The choice decides, not the field: digits left in the hidden field are not returned while no
    // password is chosen.
    return m_passwordChoice->currentIndex() == 1 ? m_passwordEdit->text() : QString();
}

void KivoConferenceWindow::setPassword(const QString &password)
{
    if (password.isEmpty())
        return;
    m_passwordEdit->setText(password);
    // A password that is handed in becomes the saved state, so isModified does not take it for the
    // user's change. The choice is not touched, and password still answers by the choice alone.
    m_savedPassword = password;
    m_passwordEdit->show();
}

QWidget *KivoConferenceWindow::buildOptions(QWidget *parent)
{
    m_advanceButton = new KivoToolButton(QStringLiteral("advance_option_arrow_down"), parent);
    m_advanceButton->setObjectName(QStringLiteral("conference_btn_advanceoption"));
    m_advanceButton->setFixedHeight(34);
    m_advanceButton->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_advanceButton->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_advanceButton->setText(kText_conference_advanced_options);
    m_advanceButton->setFixedWidthAtLeast(80);
    m_advanceButton->setCheckable(true);
    m_advanceButton->setChecked(false);
    connect(m_advanceButton, &KivoToolButton::clicked, this, &KivoConferenceWindow::onAdvanceClicked);

    m_optionPanel = new QWidget(parent);
    m_optionPanel->setObjectName(QStringLiteral("conference_optionwidget"));
    auto *panel = new QVBoxLayout(m_optionPanel);
    panel->setSpacing(0);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(kText_conference_attendee_default_camera_mic, m_optionPanel);
    heading->setFixedHeight(30);
    panel->addWidget(heading);

    // Builds the line of two boxes for host or attendees and hands them back through the pointers.
    // The name label is returned only where it is wanted, for hiding the attendees' line later.
    auto deviceRow = [this](const QString &label, QCheckBox **camera, QCheckBox **microphone, QLabel **rowName) {
        auto *row = new QWidget(m_optionPanel);
        row->setFixedHeight(30);
        auto *layout = rowLayout(row);
        auto *name = new QLabel(label, row);
        name->setFixedSize(80, 30);
        *camera = new QCheckBox(kText_conference_advanced_camera_on, row);
        *microphone = new QCheckBox(kText_conference_advanced_mic_on, row);
        layout->addWidget(name);
        layout->addSpacing(10);
        layout->addWidget(*camera);
        layout->addSpacing(30);
        layout->addWidget(*microphone);
        layout->addStretch();
        // Polishing the row also polishes its children, so elideToFit measures the boxes in their
        // final font.
        row->ensurePolished();
        elideToFit(row, formWidth(this), {*camera, *microphone});
        if (rowName)
            *rowName = name;
        return row;
    };
    QLabel *attendeeLabel = nullptr;
    panel->addWidget(deviceRow(kText_conference_detail_host_description_p, &m_hostCamera, &m_hostMicrophone, nullptr));
    panel->addWidget(deviceRow(kText_attendee, &m_attendeeCamera, &m_attendeeMicrophone, &attendeeLabel));

    auto *waitingRow = new QWidget(m_optionPanel);
    waitingRow->setFixedHeight(30);
    auto *waitingLayout = rowLayout(waitingRow);
    auto *waitingLabel = new QLabel(kText_conference_enter_waiting, waitingRow);
    waitingLabel->ensurePolished();
    // the icon stands clear of the title's last letter
    waitingLabel->setFixedSize(qMax(58, waitingLabel->sizeHint().width() + kTitleIconGap), 30);
    auto *tip = new KivoTipIcon(kText_conference_arrange_waiting_switch_tips, Qt::AlignTop,
                                QStringLiteral("conference_waiting_tip_info"), waitingRow);
    tip->setFixedSize(12, 14);
    tip->setContentsMargins(0, 2, 0, 0);
    tip->setTipTextWidth(172);
    m_waitingRoom = new QCheckBox(kText_conference_open_enter_waiting, waitingRow);
    waitingLayout->addWidget(waitingLabel);
    waitingLayout->addSpacing(2);
    waitingLayout->addWidget(tip);
    waitingLayout->addSpacing(18);
    waitingLayout->addWidget(m_waitingRoom);
    waitingLayout->addStretch();
    panel->addWidget(waitingRow);
    panel->addStretch();
    int panelHeight = 100;

    // An edited meeting shows its own device settings. A new one starts from the user's settings,
    // which onSave writes, with everything on if there is no settings model and the waiting room
    // off.
    if (m_type != 0) {
        m_hostCamera->setChecked(m_info.settings.hostCamera);
        m_hostMicrophone->setChecked(m_info.settings.hostMicrophone);
        m_attendeeCamera->setChecked(m_info.settings.attendeeCamera);
        m_attendeeMicrophone->setChecked(m_info.settings.attendeeMicrophone);
        m_waitingRoom->setChecked(m_info.settings.enableWait);
        if (!m_info.settings.enableWaitSetting)
            waitingRow->hide();
    } else {
        KivoSettingsModel *settings = kivoSettingsModel();
        m_hostCamera->setChecked(settings ? settings->isHostCameraEnabled() : true);
        m_hostMicrophone->setChecked(settings ? settings->isHostMicrophoneEnabled() : true);
        m_attendeeCamera->setChecked(settings ? settings->isAttendeeCameraEnabled() : true);
        m_attendeeMicrophone->setChecked(settings ? settings->isAttendeeMicrophoneEnabled() : true);
        m_waitingRoom->setChecked(false);
    }
    // The server may forbid the attendees' devices; without a preference service the fallback of 1
    // allows both.
    const bool cameraAllowed = serverConfig(2, 1).toBool();
    const bool microphoneAllowed = serverConfig(4, 1).toBool();
    if (!cameraAllowed) {
        // Unchecked as well as hidden, because the value is read from the box whether it can be
        // seen or not.
        m_attendeeCamera->setChecked(false);
        m_attendeeCamera->hide();
    }
    if (!microphoneAllowed) {
        m_attendeeMicrophone->setChecked(false);
        m_attendeeMicrophone->hide();
    }
    if (!cameraAllowed && !microphoneAllowed) {
        attendeeLabel->hide();
        // The label's parent is the whole line, which goes only when neither of its boxes is left.
        attendeeLabel->parentWidget()->hide();
        panelHeight -= 30;
    }
    m_optionPanel->setFixedHeight(panelHeight);
    // The panel starts hidden, in step with the unchecked button; onAdvanceClicked relies on the
    // two agreeing.
    m_optionPanel->hide();

    const struct { QCheckBox *box; const char *event; } events[] = {
        {m_hostCamera, "Schedule_Host_Camera"},
        {m_hostMicrophone, "Schedule_Host_Microphone"},
        {m_attendeeCamera, "Schedule_Attendee_Camera"},
        {m_attendeeMicrophone, "Schedule_Attendee_Microphone"},
    };
    for (const auto &entry : events) {
        const QString event = QString::fromLatin1(entry.event);
        // The boxes already have their first states here, so only later changes are tracked. The
        // event name is captured by value because it lives for one turn of the loop.
        connect(entry.box, &QCheckBox::stateChanged, this,
                [event](int state) { trackFlag(event, QStringLiteral("is_on"), state == Qt::Checked); });
    }
    return m_optionPanel;
}

void KivoConferenceWindow::onAdvanceClicked(bool checked)
{
    // The panel follows the button's state, not whether it is on screen: before the form shows,
    // isVisible() is false for every child, open or not.
    if (m_optionPanel->isHidden() == checked) {
        // Reached only when panel and button disagree: a hidden panel with a checked button is
        // shown and the window grows by 100; a shown one with an unchecked button is hidden and
        // the window shrinks by the same. A repeated call with the same state leaves the height
        // alone.
        m_optionPanel->setVisible(checked);
        setFixedHeight(height() + (checked ? 100 : -100));
    }
    m_advanceButton->setIconName(checked ? QStringLiteral("advance_option_arrow_up")
                                         : QStringLiteral("advance_option_arrow_down"));
    emit advanceOptionCheckChanged(checked);
}

void KivoConferenceWindow::setAdvanceOptionExpanded(bool expanded)
{
    if (m_advanceButton->isChecked() != expanded)
        m_advanceButton->click();
}

bool KivoConferenceWindow::isHostCameraOn() const { return m_hostCamera->isChecked(); }
bool KivoConferenceWindow::isHostMicrophoneOn() const { return m_hostMicrophone->isChecked(); }
bool KivoConferenceWindow::isAttendeeCameraOn() const { return m_attendeeCamera->isChecked(); }
bool KivoConferenceWindow::isAttendeeMicrophoneOn() const { return m_attendeeMicrophone->isChecked(); }
bool KivoConferenceWindow::isWeeklyOn() const { return m_weekly->isChecked(); }
bool KivoConferenceWindow::isWaitingRoomOn() const { return m_waitingRoom->isChecked(); }

void KivoConferenceWindow::onSave()
{
    QWidget *container = findChild<QWidget *>(QStringLiteral("container"));
    const QTime length = duration();
    // Tested before the button is disabled, so that after the tip the user can correct the length
    // and save again.
    if (length.hour() == 0 && length.minute() == 0) {
        KivoIndicatorWrapper::showTopTip(container, 3, kText_conference_durarion_invalid, 3000, 0);
        return;
    }
    // A disabled button ignores further clicks, also those that the Enter key makes through
    // click(), so conferenceOperation is not emitted twice for one save.
    m_saveButton->setEnabled(false);
    if (KivoSettingsModel *settings = kivoSettingsModel()) {
        // The four choices become the defaults from which buildOptions fills the next new form.
        settings->enableHostCamera(isHostCameraOn());
        settings->enableHostMicrophone(isHostMicrophoneOn());
        settings->enableAttendeeCamera(isAttendeeCameraOn());
        settings->enableAttendeeMicrophone(isAttendeeMicrophoneOn());
    }
    if (KivoAnalytics *analytics = analyticsOf()) {
        const QString text = QStringLiteral("string");
        analytics->trackEvent(
            QStringLiteral("Schedule_Save"),
            {{QStringLiteral("is_weekly"), text, isWeeklyOn()},
             {QStringLiteral("attendee_amount_schedule"), QStringLiteral("number"), selectedAttendeeCount()},
             {QStringLiteral("is_password"), text,
              m_passwordChoice->currentIndex() == 1 && !m_passwordEdit->text().isEmpty()},
             {QStringLiteral("is_host_camera_schedule"), text, isHostCameraOn()},
             {QStringLiteral("is_host_microphone_schedule"), text, isHostMicrophoneOn()},
             {QStringLiteral("is_attendee_camera_schedule"), text, isAttendeeCameraOn()},
             {QStringLiteral("is_attendee_microphone_schedule"), text, isAttendeeMicrophoneOn()}});
    }
    // Only the type goes out with the signal; the values are there to be read through the form's
    // methods.
    emit conferenceOperation(m_type);
}

QDateTime KivoConferenceWindow::beginDateTime() const
{
    // The first ten characters of the date field are the yyyy-MM-dd part, without the weekday that
    // follows it.
    const QDateTime parsed = QDateTime::fromString(QStringLiteral("%1 %2").arg(m_dateEdit->text().left(10),
                                                                              startTimeText()),
                                                   QStringLiteral("yyyy-MM-dd hh:mm"));
    if (m_type != 0) {
        if (!isEditable())
            return m_info.beginTime;
        const QDateTime begin = m_info.beginTime;
        // The fields show no seconds. If day, hour and minute are unchanged, the stored time is
        // returned whole: a meeting at 09:00:30 shows 09:00 and still gives 09:00:30.
        if (parsed.date() == begin.date() && parsed.time().hour() == begin.time().hour()
            && parsed.time().minute() == begin.time().minute())
            return begin;
        return parsed;
    }
    const QDateTime now = KivoHomeClock::now();
    // A new meeting does not begin in the past: with 10:15 in the field at 10:15:40, the current
    // moment is returned.
    return parsed < now ? now : parsed;
}

// Compares the form with the record when editing, otherwise with what a fresh form would show.
// Attendees of an edited meeting are not looked at here; attendeesDiffer compares those.
bool KivoConferenceWindow::isModified(bool editing) const
{
    const QString minuteFormat = QStringLiteral("yyyy-MM-dd hh:mm");
    if (subject() != (editing ? m_info.subject : defaultSubject()))
        return true;
    // Compared as text to the minute, so differing seconds do not count as a change. For a new
    // meeting the baseline is the moment refreshStartTimeLists noted in m_createTime.
    if (beginDateTime().toString(minuteFormat) != (editing ? m_info.beginTime : m_createTime).toString(minuteFormat))
        return true;
    // A new meeting starts out not weekly, so there a checked box alone is a change.
    if (isWeeklyOn() != (editing && m_info.recurrence.enabled))
        return true;
    if (duration() != (editing ? m_info.duration() : QTime(2, 0, 0, 0)))
        return true;
    KivoSettingsModel *settings = kivoSettingsModel();
    // In the same order as the states below. A missing settings model counts as all on, which is
    // how buildOptions fills a new form.
    const bool defaults[] = {
        editing ? m_info.settings.hostCamera : (!settings || settings->isHostCameraEnabled()),
        editing ? m_info.settings.hostMicrophone : (!settings || settings->isHostMicrophoneEnabled()),
        editing ? m_info.settings.attendeeCamera : (!settings || settings->isAttendeeCameraEnabled()),
        editing ? m_info.settings.attendeeMicrophone : (!settings || settings->isAttendeeMicrophoneEnabled()),
    };
    const bool states[] = {isHostCameraOn(), isHostMicrophoneOn(), isAttendeeCameraOn(), isAttendeeMicrophoneOn()};
    for (int i = 0; i < 4; ++i) {
        if (states[i] != defaults[i])
            return true;
    }
    if (editing)
        return m_passwordEdit->text() != m_savedPassword;
    // A new form has neither a password nor attendees besides the host, whose chip is not in
    // m_chips.
    return m_passwordChoice->currentIndex() == 1 || !m_chips.isEmpty();
}

bool KivoConferenceWindow::attendeesDiffer(const QVector<ConferenceService::KivoConferenceAttendee> &attendees) const
{
    // With equal sizes and no id repeated, one pass is enough: 1, 2, 3 against 1, 2, 4 stops at
    // the missing 4. The order of the lists does not matter, nor do changed names or mail
    // addresses.
    if (attendees.size() != m_info.attendees.size())
        return true;
    QSet<qint32> ids;
    for (const ConferenceService::KivoConferenceAttendee &attendee : attendees)
        ids.insert(attendee.id);
    for (const ConferenceService::KivoConferenceAttendee &attendee : m_info.attendees) {
        if (!ids.contains(attendee.id))
            return true;
    }
    return false;
}

// Puts back the texts noted while the form was built. The chips and the device boxes are not
// touched.
void KivoConferenceWindow::restoreFields()
{
    if (!m_info.subject.isEmpty()) {
        m_subjectEdit->setText(m_info.subject);
    } else {
        m_subjectEdit->setPlaceholderText(defaultSubject());
        m_subjectEdit->setText(defaultSubject());
    }
    m_dateEdit->setText(m_initialDateText);
    m_startEditor->lineEdit()->setText(m_initialStartText);
    m_hourEditor->lineEdit()->setText(m_initialHourText);
    m_minuteEditor->lineEdit()->setText(m_initialMinuteText);
    m_weekly->setChecked(m_info.recurrence.enabled);
    if (m_roomEditor)
        QTimer::singleShot(100, this, &KivoConferenceWindow::applyRoomText);
    // The choice goes first: its handler shows or hides the password field itself, and the lines
    // below settle whether the field is seen.
    m_passwordChoice->setCurrentIndex(m_info.encrypted ? 1 : 0);
    if (!m_info.password.isEmpty()) {
        m_passwordEdit->setText(m_info.password);
        m_passwordEdit->show();
    } else {
        m_passwordEdit->hide();
    }
}

void KivoConferenceWindow::setFieldsEnabled(bool enabled)
{
    // The attendee search and its button are not in this list, so they keep their state. The entry
    // for the room button is null in a form without rooms.
    QWidget *const fields[] = {m_subjectEdit, m_dateEdit,     m_startEditor,    m_weekly,       m_hourEditor,
                               m_minuteEditor, m_selectRoom, m_passwordChoice, m_passwordEdit};
    for (QWidget *field : fields) {
        if (field)
            field->setEnabled(enabled);
    }
    if (m_roomEditor) {
        m_roomEditor->setProperty("disabled", !enabled);
        // An empty sheet drops the grey look, so the editor follows the form's style again.
        m_roomEditor->setStyleSheet(
            enabled ? QString()
                    : QStringLiteral(" QLineEdit {background-color: #fafafa; border: 1px solid #e6e8eb; color: #999999; }"));
        repolish(m_roomEditor);
        m_roomEditor->update();
    }
}

void KivoConferenceWindow::setStartTimeText(const QString &text)
{
    // Writes the text and moves both lists to it: "09:35" is split into "09" and "35". The minute
    // list has only steps of five, so a text like "09:37" is shown in the field without a minute
    // row of its own.
    m_startEditor->lineEdit()->setText(text);
    m_startEditor->setCurrentIndexes(m_startEditor->findHourText(text.section(QLatin1Char(':'), 0, 0)),
                                     m_startEditor->findMinuteText(text.section(QLatin1Char(':'), 1)));
}

void KivoConferenceWindow::keyPressEvent(QKeyEvent *event)
{
    KivoWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button, so Escape and a click take the same path.
        m_cancelButton->click();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // In the attendee search Enter belongs to the search and must not save the form.
        if (!m_attendeeEditor->lineEdit()->hasFocus())
            m_saveButton->click();
    }
}

bool KivoConferenceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_subjectEdit) {
        // Equal texts mean that the proposed subject is untouched; it is cleared so that the user
        // can type at once.
        if (event->type() == QEvent::FocusIn && m_subjectEdit->text() == m_subjectEdit->placeholderText())
            m_subjectEdit->clear();
        else if (event->type() == QEvent::FocusOut && m_subjectEdit->text().isEmpty())
            m_subjectEdit->setText(m_subjectEdit->placeholderText());
    } else if (watched == m_dateEdit) {
        if (event->type() == QEvent::MouseButtonPress && m_dateEdit->isEnabled())
            showCalendar();
    } else if (watched == m_calendar && event->type() == QEvent::MouseButtonPress) {
        // A press beside the open calendar closes it and goes no further: the field pressed
        // still takes the focus (once the calendar has given it back), so that what the user
        // types next goes there and not into the date field.
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
        // Null when the press lies inside the calendar or outside this window; in both cases the
        // focus is left alone.
        QWidget *pressed = m_calendar->geometry().contains(global) ? nullptr : childAt(mapFromGlobal(global));
        if (pressed && pressed->isEnabled() && (pressed->focusPolicy() & Qt::ClickFocus))
            QTimer::singleShot(0, pressed, [pressed] { pressed->setFocus(Qt::MouseFocusReason); });
    } else if (m_attendeeEditor && watched == m_attendeeEditor->lineEdit()
               && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste) || (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier))) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            // The clipboard itself is rewritten before the event goes on to the edit, which then
            // pastes the tidied text: " ab cd " becomes "abcd". Spaces inside are removed too,
            // while other white space between the words stays.
            clipboard->setText(clipboard->text().trimmed().remove(QLatin1Char(' ')));
        }
    }
    return KivoWindow::eventFilter(watched, event);
}

void KivoConferenceWindow::mousePressEvent(QMouseEvent *event)
{
    // Taking the focus ends the input in the field that had it, so its focus-out handling runs
    // before the popups close.
    setFocus(Qt::MouseFocusReason);
    hideEditorPopups(event->globalPos(), true);
    KivoWindow::mousePressEvent(event);
}

void KivoConferenceWindow::leaveEvent(QEvent *event)
{
    // The pointer also leaves the window when it moves on to an open popup; that popup contains
    // the pointer and stays open.
    hideEditorPopups(QCursor::pos(), false);
    KivoWindow::leaveEvent(event);
}

void KivoConferenceWindow::hideEditorPopups(const QPoint &globalPos, bool always)
{
    // Looks at the children of this type at any depth, so a list editor added to a row later is
    // covered without a change here.
    for (KivoListViewEditor *editor : findChildren<KivoListViewEditor *>()) {
        QWidget *popup = editor->popupWidget();
        if (!popup || !popup->isVisible())
            continue;
        if (always || !popup->geometry().contains(globalPos))
            popup->hide();
    }
}

QString KivoConferenceWindow::dateFieldText(const QDate &date)
{
    const QString days[] = {kText_conference_monday, kText_conference_tuesday,
                            kText_conference_wednesday, kText_conference_thursday,
                            kText_conference_friday, kText_conference_saturday,
                            kText_conference_sunday};
    // The date must come first and be ten characters long, because fieldDate and beginDateTime cut
    // it off by that length. Qt counts weekdays from Monday as 1 to Sunday as 7; the bound keeps
    // the index valid for an invalid date, whose weekday is 0.
    return QStringLiteral("%1   %2").arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                                         days[qBound(1, date.dayOfWeek(), 7) - 1]);
}

QString KivoConferenceWindow::dateText() const
{
    return m_dateEdit->text();
}

QString KivoConferenceWindow::startTimeText() const
{
    return m_startEditor->lineEdit()->text();
}

QDate KivoConferenceWindow::fieldDate() const
{
    return QDate::fromString(m_dateEdit->text().left(10), QStringLiteral("yyyy-MM-dd"));
}

void KivoConferenceWindow::setDateText(const QString &text)
{
    // The text must have the shape that dateFieldText produces, since the next line parses it.
    // Refreshing the lists also writes the start time anew.
    m_dateEdit->setText(text);
    refreshStartTimeLists(fieldDate() <= KivoHomeClock::today());
}

void KivoConferenceWindow::buildStartTime(QWidget *row)
{
    // A threshold below 1 switches the tip off: the button then gets a blank icon name and is
    // disabled.
    const int threshold = serverConfig(32, 30).toInt();
    m_startEditor = new KivoTimeSelectEditor(
        threshold > 0 ? QStringLiteral("home_editor_tips") : QStringLiteral(" "), row);
    m_startEditor->setObjectName(QStringLiteral("conference_listedit_begintime"));
    m_hourModel = new KivoConferenceTimeModel(m_startEditor);
    m_minuteModel = new KivoConferenceTimeModel(m_startEditor);
    KivoConferenceTimeDelegate::setUpStartEditor(m_startEditor, m_options.serviceModeTwo ? 130 : 110, m_hourModel,
                                                 m_minuteModel);
    if (m_startEditor->defaultButton(1, -1))
        m_startEditor->defaultButton(1, -1)->setFixedSize(12, 12);

    if (threshold < 1) {
        if (m_startEditor->defaultButton(1, -1))
            m_startEditor->defaultButton(1, -1)->setEnabled(false);
    } else {
        // The button only serves hovering, so a click on it does nothing.
        m_startEditor->setDefaultButtonHandler([] {});
        auto *tip = new KivoWidget(this);
        tip->setObjectName(QStringLiteral("tips_container"));
        tip->setWindowFlags(tip->windowFlags() | Qt::FramelessWindowHint);
        tip->setProperty("tips_type", QStringLiteral("begin_time"));
        tip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        tip->setFixedSize(155, 30);
        auto *tipLayout = new QVBoxLayout(tip);
        tipLayout->setSpacing(0);
        tipLayout->setContentsMargins(10, 0, 10, 0);
        auto *label = new QLabel(tip);
        // Gives "begin_time_text", the name under which fitThresholdTip looks for the label.
        label->setObjectName(QStringLiteral("%1_text").arg(QStringLiteral("begin_time")));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedHeight(30);
        label->setText(kText_conference_before_start_time_threshold.arg(threshold));
        tipLayout->addWidget(label);
        fitThresholdTip(tip, formWidth(this));
        tip->hide();
        m_startEditor->setDefaultButtonHoverHandler([this](bool hover) {
            if (!m_startEditor->isEnabled())
                return;
            // The tip is found by object name and type property, so another widget that shares the
            // name is passed over.
            for (QWidget *candidate : findChildren<QWidget *>(QStringLiteral("tips_container"))) {
                if (candidate->property("tips_type").toString() != QLatin1String("begin_time"))
                    continue;
                if (!hover) {
                    candidate->hide();
                } else if (candidate->isHidden()) {
                    // measured again in the font it is shown in
                    fitThresholdTip(candidate, formWidth(this));
                    QWidget *button = m_startEditor->defaultButton(1, -1);
                    const QPoint at = m_startEditor->mapTo(this, button->pos());
                    // The container's place in window coordinates, the same system in which the
                    // tip is moved; the shadow's margin lies outside it.
                    const QRect content(m_container->mapTo(this, QPoint(0, 0)), m_container->size());
                    // Centres the tip over the button but keeps it inside the content. With
                    // content from 0 to 540 and a tip of 155, a button centred at 500 asks for 500
                    // - 77 = 423 and gets 540 - 155 = 385. The 1 is needed because QRect::right()
                    // is the last pixel inside.
                    const int x = qBound(content.left(), at.x() + button->width() / 2 - candidate->width() / 2,
                                         content.right() + 1 - candidate->width());
                    candidate->move(x, at.y() - 5 - candidate->height());
                    candidate->show();
                }
            }
        });
    }

    // Fills the models and the text, so the rows can be looked up in the lines that follow.
    refreshStartTimeLists(fieldDate() <= KivoHomeClock::today());
    const QString text = m_startEditor->lineEdit()->text();
    m_startEditor->setCurrentIndexes(m_startEditor->findHourText(text.section(QLatin1Char(':'), 0, 0)),
                                     m_startEditor->findMinuteText(text.section(QLatin1Char(':'), 1)));

    // From here on user input counts: a finished text and a change of focus both pass through
    // keepStartTimeValid, so a time that is not allowed is replaced.
    connect(m_startEditor, &KivoTimeSelectEditor::editTextFinished, this,
            &KivoConferenceWindow::keepStartTimeValid);
    connect(m_startEditor, &KivoTimeSelectEditor::focusChanged, this,
            [this] { keepStartTimeValid(m_startEditor->lineEdit()->text()); });
    connect(m_startEditor, &KivoTimeSelectEditor::mainListViewIndexChange, this,
            [this](const QModelIndex &index) {
                // The minutes on offer depend on the hour, so each new hour row rebuilds them. The
                // user role of a disabled row is empty and converts to 0.
                refreshMinutes(index.data(Qt::UserRole).toString().toInt(),
                               fieldDate() <= KivoHomeClock::today());
            });
    connect(m_startEditor, &KivoTimeSelectEditor::editTextChanged, this,
            &KivoConferenceWindow::conferenceTimeChanged);
}

void KivoConferenceWindow::refreshMinutes(int hour, bool todayOrEarlier)
{
    const QTime now = KivoHomeClock::now().time();
    QVector<KivoConferenceTimeItem> minutes;
    for (int m = 0; m < 60; m += 5) {
        // At 14:32, hour 14 loses the minutes 00 to 30 and keeps 35 to 55, hour 13 loses all and
        // hour 15 none. On a later day the result is ignored and each row stays enabled.
        const bool past = hour < now.hour() || (hour == now.hour() && m < now.minute());
        minutes.append({twoDigits(m), !todayOrEarlier || !past});
    }
    m_minuteModel->setItems(minutes);
}

// Sets the start time and both lists for the chosen day. The text comes from the meeting's own
// start if it has one, otherwise from the current time today or 09:00 on a later day.
void KivoConferenceWindow::refreshStartTimeLists(bool todayOrEarlier)
{
    const QDateTime now = KivoHomeClock::now();
    QString defaultStart = QStringLiteral("09:00");
    if (todayOrEarlier) {
        defaultStart = QStringLiteral("%1:%2").arg(twoDigits(now.time().hour()),
                                                   twoDigits(now.time().minute()));
        // Only the first moment is kept: it is the baseline for isModified and must not move when
        // the lists are rebuilt.
        if (m_createTime.isNull())
            m_createTime = now;
    }
    const QString start = m_info.beginTime.isNull()
                              ? defaultStart
                              : m_info.beginTime.toString(QStringLiteral("HH:mm"));
    // The first call fixes the text to which restoreFields returns.
    if (m_initialStartText.isEmpty())
        m_initialStartText = start;
    m_startEditor->lineEdit()->setText(start);
    // keepStartTimeValid falls back on this text.
    m_lastValidStart = start;

    QVector<KivoConferenceTimeItem> hours;
    // At 14:32 today the hours 00 to 13 are disabled; 14 stays open because later minutes of it
    // may remain.
    for (int h = 0; h < 24; ++h)
        hours.append({twoDigits(h), !todayOrEarlier || h >= now.time().hour()});
    m_hourModel->setItems(hours);
    const int startHour = start.section(QLatin1Char(':'), 0, 0).toInt();
    refreshMinutes(startHour, todayOrEarlier);

    // The rows are looked up only now, because filling the models invalidated any index taken
    // before.
    const int hourRow = m_startEditor->findHourText(twoDigits(startHour));
    if (hourRow >= 0)
        m_startEditor->setProperty("init_hour_index", QVariant::fromValue(m_hourModel->index(hourRow, 0)));
    const int startMinute = start.section(QLatin1Char(':'), 1, 1).toInt();
    // The next step of five after the start: 32 gives (6 + 1) * 5 = 35, and 35 gives 40. From 55
    // on the result is 60, which is not in the list, hence the test for a row below.
    const int minuteRow = m_startEditor->findMinuteText(twoDigits((startMinute / 5 + 1) * 5));
    if (minuteRow >= 0)
        m_startEditor->setProperty("init_minute_index",
                                   QVariant::fromValue(m_minuteModel->index(minuteRow, 0)));
}

bool KivoConferenceWindow::isValidStartTime(const QString &text) const
{
    // The whole text must match: "9:05" and "23:59" pass, "24:00" and "10:5" do not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-1]?[0-9]|2[0-3]):([0-5][0-9])")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // The clock matters only for today; for another date a well-formed time is enough.
    if (fieldDate() != KivoHomeClock::today())
        return true;
    const QTime now = KivoHomeClock::now().time();
    const int h = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    // The time must lie in a later minute than the current one: at 10:15, "10:15" fails and
    // "10:16" passes.
    return now.hour() < h || (now.hour() == h && now.minute() < m);
}

void KivoConferenceWindow::keepStartTimeValid(const QString &text)
{
    if (isValidStartTime(text)) {
        m_startEditor->lineEdit()->setText(text);
        m_lastValidStart = text;
        return;
    }
    // The remembered time can itself have passed since. If "25:00" is typed at 10:20 while 10:15
    // is remembered, the field gets 10:20.
    if (!isValidStartTime(m_lastValidStart))
        m_lastValidStart = KivoHomeClock::now().toString(QStringLiteral("HH:mm"));
    m_startEditor->lineEdit()->setText(m_lastValidStart);
}

bool KivoConferenceWindow::checkStartTime()
{
    if (isValidStartTime(m_startEditor->lineEdit()->text()))
        return true;
    // Builds the lists anew as for today, so passed times are disabled; in a new meeting the field
    // then shows the current time. The caller gets false even though the text has been replaced.
    refreshStartTimeLists(true);
    return false;
}

void KivoConferenceWindow::buildChipArea(QWidget *row)
{
    m_countLabel = new QLabel(row);
    m_countLabel->setObjectName(QStringLiteral("conference_label_selectedaddattendeesnum"));
    m_countLabel->setFixedWidth(80);
    m_countLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // a longer language's count goes on to a second line beside the chips
    m_countLabel->setWordWrap(true);
    // Uses the number in the record, since most chips of a large meeting do not exist yet.
    m_countLabel->setText(kText_conference_alreadyselect_p.arg(QString::number(m_info.attendeeCount)));

    m_chipArea = new QScrollArea(row);
    m_chipArea->setObjectName(QStringLiteral("conference_scrollarea_attendees"));
    m_chipArea->setFixedHeight(64);
    m_chipArea->setWidgetResizable(true);
    m_chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, m_chipArea, QStringLiteral("floatscrollbar"));
    bar->setFixedWidth(4);

    m_chipContainer = new QWidget;
    m_chipContainer->setObjectName(QStringLiteral("conference_container_attendees"));
    m_chipContainer->setFixedWidth(370);
    m_flow = new KivoFlowlayout(0, 6, 6);
    // The host's chip cannot be closed and is not entered in m_chips, so clearing leaves it and
    // selectedAttendeeCount adds 1 for it.
    m_flow->addWidget(new KivoAttendeesLabel(m_info.host.id, m_info.host.name, m_info.host.email,
                                             false));

    m_remaining = m_info.attendees.size();
    m_next = 0;
    m_batch = qMin(m_remaining, kChipBatch);
    // The first batch is added at once, so a small meeting shows its attendees without waiting for
    // the timer.
    addNextChipBatch();
    m_fillTimer = new QTimer;
    m_fillTimer->setInterval(kChipIntervalMs);
    connect(m_fillTimer, &QTimer::timeout, this, [this] {
        // The timer ends one tick after the last batch. It is deleted later because this code runs
        // inside its own signal, and the pointer is cleared so that the destructor does not delete
        // it again; the call that follows has an empty batch.
        if (m_remaining < 1) {
            m_fillTimer->stop();
            m_fillTimer->deleteLater();
            m_fillTimer = nullptr;
        }
        addNextChipBatch();
    });
    m_fillTimer->start();

    // The layout had no widget until now; setting it makes the container the parent of the chips
    // already added.
    m_chipContainer->setLayout(m_flow);
    m_chipArea->setWidget(m_chipContainer);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_countLabel);
    layout->addSpacing(10);
    layout->addWidget(m_chipArea);
}

void KivoConferenceWindow::addNextChipBatch()
{
    QVector<KivoAttendeeChipInfo> chips;
    // The second bound keeps the index inside the list even if the batch reaches past its end.
    for (int i = m_next; i < m_next + m_batch && i < m_info.attendees.size(); ++i) {
        const ConferenceService::KivoConferenceAttendee &attendee = m_info.attendees.at(i);
        // The host already has a chip from buildChipArea and would otherwise appear twice.
        if (attendee.id != m_info.host.id)
            chips.append({attendee.id, attendee.name, attendee.email});
    }
    addAttendeeChips(chips);
    m_next += m_batch;
    m_remaining -= m_batch;
    m_batch = qMin(m_remaining, kChipBatch);
}

void KivoConferenceWindow::addAttendeeChips(const QVector<KivoAttendeeChipInfo> &chips)
{
    for (const KivoAttendeeChipInfo &chip : chips) {
        // An id that is already in the map is skipped, so an attendee who was added by hand while
        // the batches still run gets no second chip from them.
        if (chip.id != 0 && m_chips.contains(chip.id))
            continue;
        // The signed-in user's own chip has no way to be closed, so it cannot be removed by a
        // click.
        const bool closable = !KivoHierarchySearchTableModel::isSignedInAccount(chip.id);
        auto *label = new KivoAttendeesLabel(chip.id, chip.name, chip.email, closable);
        m_flow->addWidget(label);
        connect(label, &KivoAttendeesLabel::labelClose, this, &KivoConferenceWindow::removeLable);
        // Removal builds its key with the same function, so the two must stay in step. The count
        // label is not changed here; updateSelectedCount does that.
        m_chips.insert(KivoAttendeesLabel::chipKey(chip.id, chip.email), label);
    }
}

void KivoConferenceWindow::removeAttendeeChips(const QVector<KivoAttendeeChipInfo> &chips)
{
    for (const KivoAttendeeChipInfo &chip : chips) {
        // Looked up without inserting: a key without a chip leaves the map as it is.
        KivoAttendeesLabel *label = m_chips.take(KivoAttendeesLabel::chipKey(chip.id, chip.email));
        if (!label)
            continue;
        // Hidden at once because deleteLater keeps the label until control is back in the event
        // loop. That delay also allows a chip to be removed from a handler of its own signal.
        label->hide();
        m_flow->removeWidget(label);
        label->deleteLater();
    }
}

void KivoConferenceWindow::clearAttendeeChips()
{
    // The labels leave the layout first and the map is emptied afterwards, since the loop walks
    // the map. The host's chip stays in place.
    for (KivoAttendeesLabel *label : qAsConst(m_chips)) {
        if (!label)
            continue;
        label->hide();
        m_flow->removeWidget(label);
        label->deleteLater();
    }
    m_chips.clear();
}

void KivoConferenceWindow::updateSelectedCount()
{
    // To be called after chips are added, removed or cleared, because those methods leave the
    // label alone; the signal then tells listeners that the number has changed.
    m_countLabel->setText(kText_conference_alreadyselect_p.arg(QString::number(selectedAttendeeCount())));
    emit selectNumChanged();
}

int KivoConferenceWindow::selectedAttendeeCount() const
{
    // Counts the chips made so far plus the host, so an empty map gives 1.
    return m_chips.size() + 1;
}
