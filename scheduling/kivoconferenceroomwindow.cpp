/*
 * Lets the user choose a meeting's date, start time, duration and room in a fixed-size modal
 * window. It queries no rooms itself: edits go out as conferenceTimeChanged, the buttons as
 * selectRoomFinished, selectRoomCanceled and updateView, and the results come back through
 * updateGridScale, updateGridRooms and switchPageIndex. The grid consists of four tables over two
 * models, one for the hour labels and one shared by the room list, the lanes and the strip beside
 * them. setGridModels has to run before the two grid updates, which otherwise return without
 * effect. Start times are kept in step with the clock, so a change of date also resets the time
 * and its lists.
 */
#include "scheduling/kivoconferenceroomwindow.h"

#include "app/kivouitexts.h"
#include "home/kivocalendarwidget.h"
#include "home/kivocalendarwindow.h"
#include "home/kivoconferencecalendarhint.h"
#include "home/kivohomeclock.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferenceroomdelegate.h"
#include "scheduling/kivoconferenceroomdetailtable.h"
#include "scheduling/kivoconferenceroomdetailtabledelegate.h"
#include "scheduling/kivoconferenceroomdetailtablemodel.h"
#include "scheduling/kivoconferencetimedelegate.h"
#include "scheduling/kivoconferencetimemodel.h"
#include "scheduling/kivotimeselecteditor.h"
#include "signin/kivolistvieweditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char *const kPickerModule = "Home_Conference";
// Taken from the delegate so that section sizes and scroll steps match the geometry it paints
// with.
constexpr int kPickerHour = KivoConferenceRoomDetailTableDelegate::kHourWidth;
constexpr int kPickerRow = KivoConferenceRoomDetailTableDelegate::kRowHeight;

// Pads to two digits, 7 becoming "07", which is the form of the entries in the hour and minute
// lists and of the text searched in them.
QString pickerTwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Builds entries 0, step, 2 * step and so on: 12 entries with step 5 run from 0 to 55. They are
// flagged true throughout, as a duration has no past values to rule out.
QVector<KivoConferenceTimeItem> numberedItems(int count, int step, const QString &unit)
{
    QVector<KivoConferenceTimeItem> items;
    for (int i = 0; i < count; ++i)
        items.append({QString::number(i * step) + unit, true});
    return items;
}

QLabel *fixedLabel(QWidget *parent, const QString &name, const QString &text, int w, int h)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedSize(w, h);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Number caught by "(\d+)\D+" in a duration editor's text, 0 without a match.
int durationPart(const QString &text)
{
    // The unit after the number is part of the match: a number followed by its unit gives the
    // number, but a bare "30" has no non-digit behind it and gives 0. Changing the entries of
    // numberedItems therefore affects duration().
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\D+"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

// Builds the widgets first, since updateTimeLists writes to the start editor and both time models.
// A parent that is not a widget becomes a null parent widget through the cast. WA_DeleteOnClose
// makes close() destroy the window, so an owner must not keep using its pointer afterwards.
KivoConferenceRoomWindow::KivoConferenceRoomWindow(QObject *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("conference_roomselect"), flags, qobject_cast<QWidget *>(parent), 1)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The picker's rows and pages are 740 wide; the shadow margins come on top.
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    // buildLayout computes the same radius for its margins. The two calls must stay alike, or the
    // content no longer gets exactly 740 by 538.
    setFixedSize(740 + 2 * radius, 538 + 2 * radius);
    setDragable(true);
    setBoundingRect(QRect());
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    installEventFilter(this);
    buildLayout();
    updateTimeLists(true);
    // updateTimeLists has just written the present time as "HH:mm"; its two halves are now looked
    // up as rows so that the popup lists agree with the text.
    const QStringList parts = m_startEditor->lineEdit()->text().split(QLatin1Char(':'));
    m_startEditor->setCurrentIndexes(m_startEditor->findHourText(parts.value(0)),
                                     m_startEditor->findMinuteText(parts.value(1)));
    m_stack->setCurrentIndex(0);
}

KivoConferenceRoomWindow::~KivoConferenceRoomWindow()
{
    // The calendar is a window of its own.
    delete m_calendar;
}

// Follows QDate::dayOfWeek, where Monday is 1 and Sunday 7. An invalid date reports 0 and ends in
// the empty default.
QString KivoConferenceRoomWindow::weekdayText(int dayOfWeek)
{
    switch (dayOfWeek) {
    case 1: return kText_conference_monday;
    case 2: return kText_conference_tuesday;
    case 3: return kText_conference_wednesday;
    case 4: return kText_conference_thursday;
    case 5: return kText_conference_friday;
    case 6: return kText_conference_saturday;
    case 7: return kText_conference_sunday;
    default: return QString();
    }
}

// The date must stay in the first ten characters: fieldDate and startDateTime cut the field there
// and ignore the weekday behind it.
QString KivoConferenceRoomWindow::dateFieldText(const QDate &date)
{
    return QStringLiteral("%1   %2").arg(date.toString(QStringLiteral("yyyy-MM-dd")), weekdayText(date.dayOfWeek()));
}

// Stacks title, column headers, editor row, separator, pages and buttons from top to bottom, then
// connects the buttons. The connections come last because m_retry does not exist until
// buildErrorPage has run.
void KivoConferenceRoomWindow::buildLayout()
{
    auto *central = new QWidget(this);
    setupCentralWidget(central, true);
    auto *container = new QWidget(central);
    container->setObjectName(QStringLiteral("main_container"));
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(radius, radius, radius, radius);
    centralLayout->addWidget(container);
    // A radius of zero means no margins around the container, so there is no room for a shadow and
    // none is added.
    if (radius > 0)
        KivoWindowShadowEffect::decorate(this, radius, container);

    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleStrip = new QWidget(container);
    titleStrip->setFixedHeight(64);
    auto *titleLayout = new QHBoxLayout(titleStrip);
    titleLayout->setContentsMargins(40, 24, 0, 16);
    titleLayout->setSpacing(0);
    auto *title = new QLabel(kText_room_option_p, titleStrip);
    title->setObjectName(QStringLiteral("conference_room_title"));
    title->setFixedHeight(24);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    layout->addWidget(titleStrip);

    auto *header = new QWidget(container);
    header->setFixedHeight(30);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(40, 0, 0, 0);
    headerLayout->setSpacing(0);
    // The header widths repeat the columns of buildEditorRow. The duration header starts after 150
    // + 98 = 248, the same as the date field, gap, start editor and gap below it: 150 + 8 + 70 +
    // 20. The next step of 70 + 98 = 168 matches 70 + 8 + 70 + 20. Change both places together.
    headerLayout->addWidget(fixedLabel(header, QStringLiteral("conference_start_time"), kText_conference_start_time, 150, 30));
    headerLayout->addSpacing(98);
    headerLayout->addWidget(fixedLabel(header, QStringLiteral("conference_duration"), kText_conference_duration, 70, 30));
    headerLayout->addSpacing(98);
    headerLayout->addWidget(fixedLabel(header, QStringLiteral("board_room"), kText_board_room, 244, 30));
    headerLayout->addStretch();
    layout->addWidget(header);

    layout->addWidget(buildEditorRow(container));
    layout->addSpacing(24);

    m_separator = new QLabel(container);
    m_separator->setFixedHeight(1);
    // The label has no text; its line is drawn in eventFilter when the paint event arrives.
    m_separator->installEventFilter(this);
    layout->addWidget(m_separator);

    auto *stackContainer = new QWidget(container);
    stackContainer->setObjectName(QStringLiteral("conference_room_stack_container"));
    stackContainer->setFixedSize(740, 326);
    m_stack = new QStackedLayout(stackContainer);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    m_stack->setSpacing(0);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The order of these calls defines the page numbers used by switchPageIndex: 0 is the grid, 1
    // the failed query, 2 no free room.
    m_stack->addWidget(buildGridPage(stackContainer));
    m_stack->addWidget(buildErrorPage(stackContainer));
    m_stack->addWidget(buildEmptyPage(stackContainer));
    layout->addWidget(stackContainer);

    auto *buttons = new QWidget(container);
    buttons->setFixedHeight(34);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 40, 0);
    buttonLayout->setSpacing(0);
    m_cancel = new KivoToolButton(QString(), buttons);
    m_cancel->setObjectName(QStringLiteral("conference_room_btn_cancel"));
    m_cancel->setText(kText_cancel);
    m_cancel->setFixedSize(86, 34);
    m_confirm = new KivoToolButton(QString(), buttons);
    m_confirm->setObjectName(QStringLiteral("conference_room_btn_confirm"));
    m_confirm->setText(kText_confirm);
    m_confirm->setFixedSize(86, 34);
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_cancel);
    buttonLayout->addSpacing(14);
    buttonLayout->addWidget(m_confirm);
    layout->addWidget(buttons);
    // Takes up what is left over. The fixed parts apart from the editor row add up to 64 + 30 + 24
    // + 1 + 326 + 34 = 479 of the 538 pixels.
    layout->addStretch();

    // The signal goes out before close(), which starts the window's deletion, so receivers can
    // still read its fields.
    connect(m_cancel, &QAbstractButton::clicked, this, [this]() {
        emit selectRoomCanceled();
        close();
    });
    // Disabling the button first stops a second click, or Enter, from reporting the choice twice.
    // The window stays open, so the receiver has to close it or enable the button again.
    connect(m_confirm, &QAbstractButton::clicked, this, [this]() {
        m_confirm->setEnabled(false);
        emit selectRoomFinished();
    });
    // Retrying just passes the request on; the receiver runs the query and picks the page to show.
    connect(m_retry, &QAbstractButton::clicked, this, &KivoConferenceRoomWindow::updateView);
}

// Creates the date, start, duration and room editors with their models and wires their changes to
// conferenceTimeChanged. The room editor is left out of that wiring, because picking a room does
// not alter the time.
QWidget *KivoConferenceRoomWindow::buildEditorRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(40, 0, 0, 0);
    layout->setSpacing(0);

    m_dateEdit = new QLineEdit(row);
    m_dateEdit->setObjectName(QStringLiteral("conference_edit_begintime"));
    m_dateEdit->setFixedSize(150, 34);
    // A press on the field opens the calendar through eventFilter.
    m_dateEdit->installEventFilter(this);
    m_dateEdit->setText(dateFieldText(KivoHomeClock::now().date()));
    // Connected after the first text is set, so that filling the field does not count as a change
    // by the user.
    connect(m_dateEdit, &QLineEdit::textChanged, this, &KivoConferenceRoomWindow::conferenceTimeChanged);

    // Created without a parent, so Qt's parent ownership does not cover it and the destructor
    // deletes it.
    m_calendar = new KivoCalendarWindow();
    m_calendar->setObjectName(QStringLiteral("day_calendar"));
    m_calendar->setHideOnSelect(true);
    m_calendar->hide();
    connect(m_calendar, &KivoCalendarWindow::dateSelected, this, &KivoConferenceRoomWindow::onDateSelected);
    if (KivoCalendarWidget *widget = m_calendar->calendarWidget())
        connect(widget, &KivoCalendarWidget::requestPaintHint, KivoConferenceCalendarHint::instance(),
                &KivoConferenceCalendarHint::paintHint);

    m_startEditor = new KivoTimeSelectEditor(QString(), row);
    m_startEditor->setObjectName(QStringLiteral("conference_listedit_begintime"));
    m_hourModel = new KivoConferenceTimeModel(this);
    m_minuteModel = new KivoConferenceTimeModel(this);
    KivoConferenceTimeDelegate::setUpStartEditor(m_startEditor, 70, m_hourModel, m_minuteModel);
    // A typed time is checked both when editing finishes and when the focus changes in either
    // direction, so leaving the field by another route does not skip the check.
    connect(m_startEditor, &KivoTimeSelectEditor::editTextFinished, this, &KivoConferenceRoomWindow::checkStartTime);
    connect(m_startEditor, &KivoTimeSelectEditor::focusChanged, this,
            [this](bool) { checkStartTime(m_startEditor->lineEdit()->text()); });
    // Which minutes are still open depends on the hour, so moving to another hour rebuilds the
    // minute list.
    connect(m_startEditor, &KivoTimeSelectEditor::mainListViewIndexChange, this,
            &KivoConferenceRoomWindow::updateMinuteList);
    connect(m_startEditor, &KivoTimeSelectEditor::editTextChanged, this, &KivoConferenceRoomWindow::conferenceTimeChanged);

    // Gives both duration editors the same setup. The text is read-only and comes from a list
    // entry, which is what lets duration() parse it by its number and unit.
    const auto makeDuration = [this, row](KivoConferenceTimeModel *model) {
        auto *editor = new KivoListViewEditor(QString(), row);
        editor->setFixedSize(70, 34);
        editor->setMaxPopupHeight(152);
        editor->setRowHeight(34);
        editor->setPopupWidth(70);
        editor->setPopupMargins(0, 10, 0, 10);
        editor->lineEdit()->setReadOnly(true);
        editor->setPopupFlags(KivoListViewEditor::OpenOnPress);
        editor->setFilterEnabled(false);
        editor->setModel(model);
        editor->tableView()->setColumnWidth(0, 100);
        // A view does not take ownership of its delegate, so the editor is made its parent.
        auto *delegate = new KivoConferenceTimeDelegate(editor);
        editor->tableView()->setItemDelegate(delegate);
        connect(editor, &KivoListViewEditor::listViewHoverStateChanged, delegate,
                &KivoConferenceTimeDelegate::showHoverHighlight);
        connect(editor, &KivoListViewEditor::editTextChanged, this, &KivoConferenceRoomWindow::conferenceTimeChanged);
        return editor;
    };
    m_durationHourModel = new KivoConferenceTimeModel(this);
    // Row numbers double as values: row n is n hours here, and n * 5 minutes in the minute list.
    // The longest choice is 23:55, which still fits a QTime.
    m_durationHourModel->setItems(numberedItems(24, 1, kText_hour));
    m_durationMinuteModel = new KivoConferenceTimeModel(this);
    m_durationMinuteModel->setItems(numberedItems(12, 5, kText_minute_p));
    m_durationHour = makeDuration(m_durationHourModel);
    m_durationHour->setObjectName(QStringLiteral("conference_listview_durationhour"));
    m_durationMinute = makeDuration(m_durationMinuteModel);
    // Row 2 and row 0 make two hours the starting duration.
    m_durationHour->setCurrentIndex(2);
    m_durationMinute->setCurrentIndex(0);

    // No model is attached here; the owner reaches the editor through roomEditor().
    m_roomEditor = new KivoListViewEditor(QStringLiteral("conference_arrow_down"), row);
    m_roomEditor->setObjectName(QStringLiteral("conference_listview_room"));
    m_roomEditor->setExpandedIconName(QStringLiteral("conference_arrow_up"));
    m_roomEditor->setFixedSize(244, 34);
    m_roomEditor->setMaxPopupHeight(152);
    m_roomEditor->setPopupWidth(244);
    m_roomEditor->setRowHeight(34);
    m_roomEditor->setPopupMargins(0, 10, 0, 10);
    m_roomEditor->setPopupFlags(KivoListViewEditor::OpenOnPress);
    m_roomEditor->setButtonAlwaysVisible(true);
    if (m_roomEditor->defaultButton())
        m_roomEditor->defaultButton()->setFixedSize(10, 10);
    m_roomEditor->setFilterEnabled(false);
    m_roomEditor->setClearOnSelect(false);
    m_roomEditor->lineEdit()->setReadOnly(true);
    auto *roomDelegate = new KivoConferenceRoomDelegate(m_roomEditor);
    m_roomEditor->tableView()->setItemDelegate(roomDelegate);
    connect(m_roomEditor, &KivoListViewEditor::listViewHoverStateChanged, roomDelegate,
            &KivoConferenceRoomDelegate::setHoverHighlight);

    // Has the same size as the room editor and sits beside it in the layout, so showing one and
    // hiding the other leaves the row's width unchanged.
    m_emptyRoomLabel = fixedLabel(row, QStringLiteral("conference_room_empty_label"),
                                  kText_current_time_no_leisure_room, 244, 34);
    m_emptyRoomLabel->hide();

    layout->addWidget(m_dateEdit);
    layout->addSpacing(8);
    layout->addWidget(m_startEditor);
    layout->addSpacing(20);
    layout->addWidget(m_durationHour);
    layout->addSpacing(8);
    layout->addWidget(m_durationMinute);
    layout->addSpacing(20);
    layout->addWidget(m_roomEditor);
    layout->addWidget(m_emptyRoomLabel);
    layout->addStretch();
    return row;
}

// Lays out the hour labels above and, below them, the room list, the lanes and the narrow strip.
// The lanes and the labels sit in separate scroll areas, so the labels stay in view while the
// lanes scroll vertically; setGridModels links the scroll bars.
QWidget *KivoConferenceRoomWindow::buildGridPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("conference_room_normal_page"));
    page->setFixedSize(740, 326);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 12, 0, 18);
    pageLayout->setSpacing(0);

    auto *scaleRow = new QWidget(page);
    auto *scaleLayout = new QHBoxLayout(scaleRow);
    // The margins and the area fill the page exactly: 174 + 526 + 40 = 740.
    scaleLayout->setContentsMargins(174, 0, 40, 0);
    scaleLayout->setSpacing(0);
    m_timeScaleArea = new QScrollArea(scaleRow);
    m_timeScaleArea->setObjectName(QStringLiteral("conference_scrollarea_time_scale"));
    m_timeScaleArea->setFixedSize(526, 36);
    m_timeScaleArea->setWidgetResizable(true);
    m_timeScaleArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timeScaleArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Disabling a scroll bar shuts out the user's input, but setValue still moves it, which is how
    // the labels follow the lanes.
    m_timeScaleArea->horizontalScrollBar()->setEnabled(false);
    m_timeScaleArea->verticalScrollBar()->setEnabled(false);
    m_timeScaleArea->setStyleSheet(QStringLiteral("border: none; background:transparent"));
    m_timeScaleView = new KivoConferenceRoomDetailTable(m_timeScaleArea);
    m_timeScaleView->setFixedHeight(36);
    m_timeScaleView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timeScaleView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timeScaleView->setItemDelegate(new KivoConferenceRoomDetailTableDelegate(m_timeScaleView, KivoRoomDetailViewTimeScale));
    m_timeScaleArea->setWidget(m_timeScaleView);
    scaleLayout->addWidget(m_timeScaleArea);
    pageLayout->addWidget(scaleRow);

    auto *gridOuter = new QWidget(page);
    auto *outerLayout = new QHBoxLayout(gridOuter);
    // The three tables below take 170 + 496 + 20 = 686 of the 740 - 20 - 32 = 688 pixels left
    // between these margins.
    outerLayout->setContentsMargins(20, 0, 32, 0);
    outerLayout->setSpacing(0);
    auto *gridRow = new QWidget(gridOuter);
    gridRow->setFixedHeight(264);
    auto *gridLayout = new QHBoxLayout(gridRow);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    outerLayout->addWidget(gridRow);

    m_roomListView = new KivoConferenceRoomDetailTable(gridRow);
    m_roomListView->setObjectName(QStringLiteral("conference_room_listview"));
    m_roomListView->setFixedWidth(170);
    m_roomListView->setStyleSheet(QStringLiteral("border:none;  background:transparent"));
    m_roomListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_roomListView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Needed for the link with the lanes: their scroll area counts in pixels, whereas a view
    // scrolling per item counts in rows, and values copied between the two would not mean the same
    // position.
    m_roomListView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_roomListView->verticalHeader()->setDefaultSectionSize(kPickerRow);
    m_roomListView->verticalScrollBar()->setSingleStep(kPickerRow);
    m_roomListView->setItemDelegate(new KivoConferenceRoomDetailTableDelegate(m_roomListView, KivoRoomDetailViewRoomList));
    auto *listBar = new KivoFloatScrollBar(Qt::Vertical, m_roomListView, QStringLiteral("floatscrollbar"));
    listBar->setObjectName(QStringLiteral("listeview_verticalbar"));
    listBar->setFixedWidth(4);

    // This area does the scrolling for the lanes. The table inside has its own bars switched off
    // and is given its full size by updateGridRooms.
    m_detailArea = new QScrollArea(gridRow);
    m_detailArea->setObjectName(QStringLiteral("conference_scrollarea_room_detail"));
    m_detailArea->setFixedSize(496, 264);
    m_detailArea->setWidgetResizable(true);
    m_detailArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailArea->horizontalScrollBar()->setSingleStep(kPickerHour);
    m_detailArea->verticalScrollBar()->setSingleStep(kPickerRow);
    // Vertical movement comes from the room list's bar through setValue, which works on a disabled
    // bar too.
    m_detailArea->verticalScrollBar()->setEnabled(false);
    m_detailArea->setStyleSheet(QStringLiteral("border: none; background:transparent"));
    auto *detailBar = new KivoFloatScrollBar(Qt::Horizontal, m_detailArea, QStringLiteral("floatscrollbar"));
    detailBar->setObjectName(QStringLiteral("detailview_horizontalbar"));
    detailBar->setFixedHeight(4);
    m_occupancyView = new KivoConferenceRoomDetailTable(m_detailArea);
    m_occupancyView->setObjectName(QStringLiteral("conference_room_deatil_view"));
    m_occupancyView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_occupancyView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_occupancyView->verticalHeader()->setDefaultSectionSize(kPickerRow);
    m_occupancyView->setItemDelegate(new KivoConferenceRoomDetailTableDelegate(m_occupancyView, KivoRoomDetailViewOccupancy));
    m_detailArea->setWidget(m_occupancyView);

    // Continues the rooms' rows to the right of the lanes. It shares their model, so it gets the
    // same row count and hover state, and its row height must match theirs.
    m_hoverView = new KivoConferenceRoomDetailTable(gridRow);
    m_hoverView->setObjectName(QStringLiteral("conference_room_hover_view"));
    m_hoverView->setFixedWidth(20);
    m_hoverView->setStyleSheet(QStringLiteral("border:none;  background:transparent"));
    m_hoverView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hoverView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hoverView->verticalScrollBar()->setEnabled(false);
    m_hoverView->verticalHeader()->setDefaultSectionSize(kPickerRow);

    gridLayout->addWidget(m_roomListView);
    gridLayout->addWidget(m_detailArea);
    gridLayout->addWidget(m_hoverView);
    pageLayout->addWidget(gridOuter);
    return page;
}

// Page 1 of the stack, shown after a failed query. It also creates m_retry, which buildLayout
// connects once the pages are built.
QWidget *KivoConferenceRoomWindow::buildErrorPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("conference_room_error_page"));
    page->setFixedSize(740, 326);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 40, 0, 0);
    layout->setSpacing(0);
    auto *picture = new QLabel(page);
    picture->setFixedHeight(180);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(KivoThemer::instance()->truncateIcon(QStringLiteral("roomlist_netbroken"), QIcon::Normal));
    layout->addWidget(picture);
    layout->addSpacing(12);
    auto *tip = new QLabel(kText_net_broken_query_room_failed_p, page);
    tip->setObjectName(QStringLiteral("label_error_tip"));
    tip->setFixedHeight(15);
    tip->setAlignment(Qt::AlignCenter);
    layout->addWidget(tip);
    layout->addSpacing(8);
    auto *strip = new QWidget(page);
    strip->setFixedHeight(15);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    m_retry = new KivoToolButton(QString(), strip);
    m_retry->setObjectName(QStringLiteral("btn_error_retry"));
    m_retry->setFixedSize(60, 15);
    m_retry->setText(kText_click_to_retry_p);
    stripLayout->addStretch();
    stripLayout->addWidget(m_retry);
    stripLayout->addStretch();
    layout->addWidget(strip);
    layout->addStretch();
    return page;
}

// Page 2 of the stack, shown when no room is free. Its tip uses the same text as the label that
// can replace the room editor.
QWidget *KivoConferenceRoomWindow::buildEmptyPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("confernece_room_empty_page"));
    page->setFixedSize(740, 326);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 30, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    auto *picture = new QLabel(page);
    picture->setFixedHeight(180);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(KivoThemer::instance()->truncateIcon(QStringLiteral("home_schedule_empty"), QIcon::Normal));
    layout->addWidget(picture);
    layout->addSpacing(12);
    auto *tip = new QLabel(kText_current_time_no_leisure_room, page);
    tip->setObjectName(QStringLiteral("label_empty_tip"));
    tip->setFixedHeight(15);
    tip->setAlignment(Qt::AlignCenter);
    layout->addWidget(tip);
    layout->addStretch();
    return page;
}

// Gives an invalid date when the first ten characters do not parse. setDateText and
// updateMinuteList then apply the limits for today.
QDate KivoConferenceRoomWindow::fieldDate() const
{
    return QDate::fromString(m_dateEdit->text().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Also resets the start time through updateTimeLists, to the present for today or earlier and to
// 09:00 for a later day. To preset both, call this before setStartTime, or the time is
// overwritten.
void KivoConferenceRoomWindow::setDateText(const QString &text)
{
    m_dateEdit->setText(text);
    const QDate date = fieldDate();
    updateTimeLists(!date.isValid() || date <= KivoHomeClock::today());
}

void KivoConferenceRoomWindow::setStartTime(const QString &text)
{
    m_startEditor->lineEdit()->setText(text);
    // value() returns an empty string for a missing part, so a text without a colon does not read
    // past the list.
    const QStringList parts = text.split(QLatin1Char(':'));
    m_startEditor->setCurrentIndexes(m_startEditor->findHourText(parts.value(0)),
                                     m_startEditor->findMinuteText(parts.value(1)));
}

// The row equals the number of hours: row 2 is two hours.
void KivoConferenceRoomWindow::setDurationHourIndex(int row)
{
    m_durationHour->setCurrentIndex(row);
}

// One row stands for five minutes: row 6 is 30 minutes.
void KivoConferenceRoomWindow::setDurationMinuteIndex(int row)
{
    m_durationMinute->setCurrentIndex(row);
}

// Keeps the label beside the room editor in line with the page: page 1 gets the failure text, the
// others the one for no free room. Whether the label is visible is not decided here.
void KivoConferenceRoomWindow::switchPageIndex(int index)
{
    KIVO_LOG(kPickerModule, "[%s][%s] index:%d", index);
    m_emptyRoomLabel->setText(index == 1 ? kText_query_room_failed_p : kText_current_time_no_leisure_room);
    m_stack->setCurrentIndex(index);
}

int KivoConferenceRoomWindow::pageIndex() const { return m_stack->currentIndex(); }
QString KivoConferenceRoomWindow::dateText() const { return m_dateEdit->text(); }
QString KivoConferenceRoomWindow::startTimeText() const { return m_startEditor->lineEdit()->text(); }

// Looks the rows up from the text, so a typed time is considered and not just a row picked in the
// popup.
QPair<int, int> KivoConferenceRoomWindow::startTimeIndexes() const
{
    const QStringList parts = startTimeText().split(QLatin1Char(':'));
    return {m_startEditor->findHourText(parts.value(0)), m_startEditor->findMinuteText(parts.value(1))};
}

// Joins the date part of the field with the start text, for instance "2030-05-06 09:00". If either
// half does not parse, the result is an invalid QDateTime.
QDateTime KivoConferenceRoomWindow::startDateTime() const
{
    return QDateTime::fromString(QStringLiteral("%1 %2").arg(m_dateEdit->text().left(10), startTimeText()),
                                 QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Expresses the length as a time of day: 2 hours and 30 minutes become QTime(2, 30). scaleHours
// relies on this staying below 24 hours.
QTime KivoConferenceRoomWindow::duration() const
{
    return QTime(durationPart(m_durationHour->text()), durationPart(m_durationMinute->text()));
}

int KivoConferenceRoomWindow::durationHourIndex() const { return m_durationHour->currentIndex(); }
int KivoConferenceRoomWindow::durationMinuteIndex() const { return m_durationMinute->currentIndex(); }
int KivoConferenceRoomWindow::roomIndex() const { return m_roomEditor->currentIndex(); }
KivoListViewEditor *KivoConferenceRoomWindow::roomEditor() const { return m_roomEditor; }
QLabel *KivoConferenceRoomWindow::emptyRoomLabel() const { return m_emptyRoomLabel; }
KivoToolButton *KivoConferenceRoomWindow::confirmButton() const { return m_confirm; }
KivoToolButton *KivoConferenceRoomWindow::cancelButton() const { return m_cancel; }
KivoToolButton *KivoConferenceRoomWindow::retryButton() const { return m_retry; }
QLineEdit *KivoConferenceRoomWindow::dateEdit() const { return m_dateEdit; }
KivoTimeSelectEditor *KivoConferenceRoomWindow::startTimeEditor() const { return m_startEditor; }
KivoListViewEditor *KivoConferenceRoomWindow::durationHourEditor() const { return m_durationHour; }
KivoListViewEditor *KivoConferenceRoomWindow::durationMinuteEditor() const { return m_durationMinute; }
KivoCalendarWindow *KivoConferenceRoomWindow::calendar() const { return m_calendar; }
KivoConferenceTimeModel *KivoConferenceRoomWindow::hourModel() const { return m_hourModel; }
KivoConferenceTimeModel *KivoConferenceRoomWindow::minuteModel() const { return m_minuteModel; }
KivoConferenceRoomDetailTable *KivoConferenceRoomWindow::timeScaleView() const { return m_timeScaleView; }
KivoConferenceRoomDetailTable *KivoConferenceRoomWindow::roomListView() const { return m_roomListView; }
KivoConferenceRoomDetailTable *KivoConferenceRoomWindow::occupancyView() const { return m_occupancyView; }
KivoConferenceRoomDetailTable *KivoConferenceRoomWindow::hoverView() const { return m_hoverView; }
QScrollBar *KivoConferenceRoomWindow::detailHorizontalScrollBar() const { return m_detailArea->horizontalScrollBar(); }
QScrollBar *KivoConferenceRoomWindow::detailVerticalScrollBar() const { return m_detailArea->verticalScrollBar(); }
QScrollBar *KivoConferenceRoomWindow::timeScaleHorizontalScrollBar() const { return m_timeScaleArea->horizontalScrollBar(); }

// Checks the form first and then, for today alone, that the time lies ahead. At 14:07 the text
// "14:07" is refused and "14:08" accepted; with another date in the field the form is enough.
bool KivoConferenceRoomWindow::isStartTimeValid(const QString &text) const
{
    static const QRegularExpression pattern(QStringLiteral("^([0-1]?[0-9]|2[0-3]):([0-5][0-9])$"));
    if (!pattern.match(text).hasMatch())
        return false;
    const QDateTime now = KivoHomeClock::now();
    if (fieldDate() != now.date())
        return true;
    const QStringList parts = text.split(QLatin1Char(':'));
    const int h = parts.value(0).toInt();
    const int m = parts.value(1).toInt();
    const QTime current = now.time();
    return h > current.hour() || (h == current.hour() && m > current.minute());
}

// Accepts a valid text and remembers it, or puts back the last one that was accepted.
void KivoConferenceRoomWindow::checkStartTime(const QString &text)
{
    if (isStartTimeValid(text)) {
        m_startEditor->lineEdit()->setText(text);
        m_lastValidStart = text;
        return;
    }
    // The remembered time may have passed in the meantime. Say 14:10 was accepted for today and
    // "25:00" is typed at 14:20: neither is valid now, so the field gets "14:20".
    if (!isStartTimeValid(m_lastValidStart))
        m_lastValidStart = KivoHomeClock::now().time().toString(QStringLiteral("HH:mm"));
    m_startEditor->lineEdit()->setText(m_lastValidStart);
}

// Resets the start time and rebuilds both lists for the chosen day. With isToday the time becomes
// the present and earlier entries are flagged false; otherwise it becomes 09:00 and the entries
// are flagged true. At 14:07 today, hours from 14 and minutes from 10 stay available.
void KivoConferenceRoomWindow::updateTimeLists(bool isToday)
{
    const QTime now = KivoHomeClock::now().time();
    const int currentHour = now.hour();
    const int currentMinute = now.minute();
    const QString start = isToday ? QStringLiteral("%1:%2").arg(pickerTwoDigits(currentHour), pickerTwoDigits(currentMinute))
                                  : QStringLiteral("09:00");
    m_startEditor->lineEdit()->setText(start);
    // The fallback of checkStartTime has to move along, or an invalid entry could bring back a
    // time chosen for another day.
    m_lastValidStart = start;
    const int startHour = start.left(2).toInt();
    const int startMinute = start.mid(3, 2).toInt();

    QVector<KivoConferenceTimeItem> hours;
    for (int h = 0; h < 24; ++h)
        hours.append({pickerTwoDigits(h), !isToday || h >= currentHour});
    m_hourModel->setItems(hours);
    QVector<KivoConferenceTimeItem> minutes;
    for (int m = 0; m < 60; m += 5)
        minutes.append({pickerTwoDigits(m), !isToday || startHour != currentHour || m >= currentMinute});
    m_minuteModel->setItems(minutes);

    // The lookups come after both lists are filled, so the stored indexes belong to the new
    // entries.
    const int hourRow = m_startEditor->findHourText(pickerTwoDigits(startHour));
    if (hourRow >= 0)
        m_startEditor->setProperty("init_hour_index", QVariant::fromValue(m_hourModel->index(hourRow, 0)));
    // Picks the next multiple of five after the start minute: 7 gives (7 / 5 + 1) * 5 = 10. From
    // minute 55 on the result is 60, which has no row, so the property is cleared below and no old
    // index remains.
    const int minuteRow = m_startEditor->findMinuteText(pickerTwoDigits((startMinute / 5 + 1) * 5));
    if (minuteRow >= 0)
        m_startEditor->setProperty("init_minute_index", QVariant::fromValue(m_minuteModel->index(minuteRow, 0)));
    else
        m_startEditor->setProperty("init_minute_index", QVariant());
}

// Rebuilds the minutes for the hour just reached in the popup, without touching the start text.
// For today at 14:07, hour 14 leaves the minutes from 10 on, while hour 15 leaves the full dozen.
void KivoConferenceRoomWindow::updateMinuteList(const QModelIndex &hourIndex)
{
    const QDate date = fieldDate();
    // A date that cannot be read or lies in the past is treated as today, the same rule as in
    // setDateText.
    const bool isToday = !date.isValid() || date <= KivoHomeClock::today();
    const int hour = hourIndex.data(Qt::UserRole).toString().toInt();
    const QTime now = KivoHomeClock::now().time();
    QVector<KivoConferenceTimeItem> minutes;
    for (int m = 0; m < 60; m += 5)
        minutes.append({pickerTwoDigits(m), !isToday || hour != now.hour() || m >= now.minute()});
    m_minuteModel->setItems(minutes);
}

// Replaces a day before today by today, in the field as well as in the calendar's selection.
void KivoConferenceRoomWindow::onDateSelected(const QDate &date)
{
    m_calendar->hide();
    const QDate today = KivoHomeClock::today();
    if (date > today) {
        m_dateEdit->setText(dateFieldText(date));
        m_calendar->setSelectedDate(date, true);
    } else {
        m_dateEdit->setText(dateFieldText(today));
        m_calendar->setSelectedDate(today, true);
    }
    updateTimeLists(!(today < date));
    // Setting the field may already have sent this signal, at a moment when the start time was
    // still the old one. Sending it again after updateTimeLists lets receivers read the new date
    // together with the new time.
    emit conferenceTimeChanged();
}

// The calendar is a separate window, so its position is worked out in screen coordinates. The
// field is 34 high, and the offset puts the calendar's top 2 pixels above the field's lower edge
// and 8 pixels to its left.
void KivoConferenceRoomWindow::showCalendar()
{
    m_calendar->move(m_dateEdit->mapToGlobal(QPoint(0, 0)) + QPoint(-8, 32));
    m_calendar->setSelectedDate(fieldDate(), true);
    QString sheet;
    // Without a style sheet the calendar is shown as it stands. With one, unpolish and polish make
    // the style evaluate it again for the existing window.
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("calendar_widget"), sheet)) {
        m_calendar->setStyleSheet(sheet);
        m_calendar->style()->unpolish(m_calendar);
        m_calendar->style()->polish(m_calendar);
    }
    m_calendar->show();
    m_calendar->raise();
}

// Uses click() so the keys take the same route as the mouse. On a disabled button click() does
// nothing, so Enter cannot confirm again once a choice has been reported.
void KivoConferenceRoomWindow::keyPressEvent(QKeyEvent *event)
{
    KivoWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        m_cancel->click();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_confirm->click();
}

// A press that reaches the window itself closes the open popups of its list editors. An editor may
// have no popup widget yet, hence the test.
void KivoConferenceRoomWindow::mousePressEvent(QMouseEvent *event)
{
    KivoWindow::mousePressEvent(event);
    for (KivoListViewEditor *editor : findChildren<KivoListViewEditor *>()) {
        if (QWidget *popup = editor->popupWidget())
            popup->hide();
    }
}

// Watches the date field, the separator and the window itself. It returns false in each case, so
// the watched object still handles the event after the extra work here.
bool KivoConferenceRoomWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dateEdit && event->type() == QEvent::MouseButtonPress) {
        showCalendar();
    } else if (watched == this && event->type() == QEvent::MouseButtonPress) {
        // Taking the focus ends editing in a field, and for the start editor the change of focus
        // leads to checkStartTime.
        setFocus();
    } else if (watched == m_separator && event->type() == QEvent::Paint) {
        QPainter painter(m_separator);
        painter.setPen(QColor(QStringLiteral("#e6e8eb")));
        const QRect r = m_separator->rect();
        // Runs from 40 to 700 in a 740 wide container, leaving 40 pixels on both sides to match
        // the title and buttons.
        painter.drawLine(r.left() + 40, r.top(), r.left() + 700, r.top());
    }
    return false;
}

// Attaches the models, one for the hour labels and one for the three room tables, so that a hover
// or a selection reaches those three together. The views do not own the models, which must outlive
// their use here. Either pointer may be null; the matching update method then does nothing.
void KivoConferenceRoomWindow::setGridModels(KivoConferenceRoomDetailTableModel *timeScaleModel,
                                             KivoConferenceRoomDetailTableModel *roomsModel)
{
    m_timeScaleModel = timeScaleModel;
    m_roomsModel = roomsModel;
    m_timeScaleView->setModel(timeScaleModel);
    for (KivoConferenceRoomDetailTable *view : {m_roomListView, m_occupancyView, m_hoverView})
        view->setModel(roomsModel);
    // Allows the zero-wide columns that applyGridSections sets.
    for (KivoConferenceRoomDetailTable *view : {m_timeScaleView, m_roomListView, m_occupancyView, m_hoverView})
        view->horizontalHeader()->setMinimumSectionSize(0);
    // A reset of a model gives its views default sections again.
    if (timeScaleModel)
        connect(timeScaleModel, &QAbstractItemModel::modelReset, this, &KivoConferenceRoomWindow::applyGridSections,
                Qt::UniqueConnection);
    if (roomsModel)
        connect(roomsModel, &QAbstractItemModel::modelReset, this, &KivoConferenceRoomWindow::applyGridSections,
                Qt::UniqueConnection);
    // Attaching a model to a view does not emit modelReset, so the sizes are applied once by hand.
    applyGridSections();
    // Vertical scrolling follows between the room list and the lanes, the strip follows both;
    // the hour labels follow the lanes horizontally.
    QScrollBar *list = m_roomListView->verticalScrollBar();
    QScrollBar *lanes = m_detailArea->verticalScrollBar();
    QScrollBar *strip = m_hoverView->verticalScrollBar();
    // The list and the lanes drive each other without looping, because setValue emits valueChanged
    // just when the value really changes.
    connect(list, &QScrollBar::valueChanged, lanes, &QScrollBar::setValue, Qt::UniqueConnection);
    connect(lanes, &QScrollBar::valueChanged, list, &QScrollBar::setValue, Qt::UniqueConnection);
    connect(list, &QScrollBar::valueChanged, strip, &QScrollBar::setValue, Qt::UniqueConnection);
    connect(lanes, &QScrollBar::valueChanged, strip, &QScrollBar::setValue, Qt::UniqueConnection);
    // The ranges fit each other almost exactly: with 25 hours the labels can move 1350 - 526 = 824
    // pixels and the lanes 1321 - 496 = 825.
    connect(m_detailArea->horizontalScrollBar(), &QScrollBar::valueChanged, m_timeScaleArea->horizontalScrollBar(),
            &QScrollBar::setValue, Qt::UniqueConnection);
}

// Sets the row and column sizes that a model reset throws away. The hour count comes from the time
// scale's model for the lanes too, so updateGridScale should run before updateGridRooms with the
// same span. Until a count is known, the widths that depend on it stay as they are.
void KivoConferenceRoomWindow::applyGridSections()
{
    const int hours = m_timeScaleModel ? m_timeScaleModel->hours() : 0;
    if (m_timeScaleModel) {
        m_timeScaleView->setRowHeight(0, KivoConferenceRoomDetailTableDelegate::kScaleHeight);
        if (hours > 0) {
            // For 25 hours this is 25 * 55 - 25 = 1350 pixels.
            m_timeScaleView->setColumnWidth(0, hours * kPickerHour - 25);
            m_timeScaleView->setFixedWidth(hours * kPickerHour - 25);
        }
    }
    if (!m_roomsModel)
        return;
    // The two columns fill the list's fixed width: 36 + 134 = 170.
    m_roomListView->setColumnWidth(0, 36);
    m_roomListView->setColumnWidth(1, 134);
    m_hoverView->setColumnWidth(0, 0);
    m_hoverView->setColumnWidth(1, 20);
    // The shared model has two columns; the lanes and the strip hide the first and show their
    // content in the second.
    m_occupancyView->setColumnWidth(0, 0);
    if (hours > 0)
        m_occupancyView->setColumnWidth(1, hours * kPickerHour - 54);
}

// Passes no rows, which turns this model into the single cell of the time scale.
void KivoConferenceRoomWindow::updateGridScale(const QDateTime &begin, const QTime &length)
{
    if (!m_timeScaleModel)
        return;
    const int hours = KivoConferenceRoomDetailTableModel::scaleHours(begin, length);
    // The scale begins at midnight of the first day, whatever the start time, so a meeting from
    // 22:00 to 01:00 gets 27 hours counted from 0:00.
    const QDateTime scaleStart(begin.date(), QTime(0, 0));
    m_timeScaleModel->setRoomDetails({}, begin, length, scaleStart, hours);
    applyGridSections();
}

// Shows new rooms in the grid. The scale values are worked out as in updateGridScale, so passing
// both methods the same span keeps the lanes under their hour labels.
void KivoConferenceRoomWindow::updateGridRooms(const QVector<KivoRoomDetailItem> &rows, const QDateTime &begin,
                                               const QTime &length)
{
    if (!m_roomsModel)
        return;
    const int hours = KivoConferenceRoomDetailTableModel::scaleHours(begin, length);
    const QDateTime scaleStart(begin.date(), QTime(0, 0));
    // Done before the reset, since setSelectedRow sends no signal: whatever reacts to modelReset
    // then finds the selected row already set.
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).checked)
            m_roomsModel->setSelectedRow(row);
    }
    m_roomsModel->setRoomDetails(rows, begin, length, scaleStart, hours);
    // The full size is what gives the scroll area around the lanes its ranges. Three rooms over 25
    // hours make 1321 by 156 pixels, and an empty list gives a height of 0.
    m_occupancyView->setFixedSize(hours * kPickerHour - 54, int(rows.size()) * kPickerRow);
}
