#include "scheduling/kivoconferencewindow.h"

#include "app/kivouitexts.h"
#include "home/kivohomeclock.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kChipBatch = 50;
constexpr int kChipIntervalMs = 250;

int beginTimeThreshold()
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core ? core->appMiscService() : nullptr;
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference ? preference->getServerConfig(32).toInt() : 30;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

KivoConferenceWindow::KivoConferenceWindow(int type, const KivoConferenceFormOptions &options,
                                           const ConferenceService::KivoConferenceModel &info,
                                           QObject *parent, Qt::WindowFlags flags)
    : QWidget(qobject_cast<QWidget *>(parent), flags | Qt::FramelessWindowHint)
    , m_type(type)
    , m_options(options)
    , m_info(info)
{
    auto *layout = new QVBoxLayout(this);
    auto *startRow = new QWidget(this);
    auto *startLayout = new QHBoxLayout(startRow);
    startLayout->setSpacing(0);
    startLayout->setContentsMargins(0, 0, 0, 0);
    m_dateEdit = new QLineEdit(startRow);
    m_dateEdit->setObjectName(QStringLiteral("conference_edit_begintime"));
    m_dateEdit->setText(dateFieldText(info.beginTime.isNull() ? KivoHomeClock::today()
                                                               : info.beginTime.date()));
    connect(m_dateEdit, &QLineEdit::textChanged, this, &KivoConferenceWindow::conferenceTimeChanged);
    startLayout->addWidget(m_dateEdit);
    startLayout->addSpacing(8);
    buildStartTime(startRow);
    startLayout->addWidget(m_startEditor);
    startLayout->addStretch();
    layout->addWidget(startRow);

    auto *chipRow = new QWidget(this);
    buildChipArea(chipRow);
    layout->addWidget(chipRow);
}

KivoConferenceWindow::~KivoConferenceWindow()
{
    delete m_fillTimer;
}

QString KivoConferenceWindow::dateFieldText(const QDate &date)
{
    const QString days[] = {kText_conference_monday, kText_conference_tuesday,
                            kText_conference_wednesday, kText_conference_thursday,
                            kText_conference_friday, kText_conference_saturday,
                            kText_conference_sunday};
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
    m_dateEdit->setText(text);
    refreshStartTimeLists(fieldDate() <= KivoHomeClock::today());
}

void KivoConferenceWindow::buildStartTime(QWidget *row)
{
    const int threshold = beginTimeThreshold();
    m_startEditor = new KivoTimeSelectEditor(
        threshold > 0 ? QStringLiteral("home_editor_tips") : QStringLiteral(" "), row);
    m_startEditor->setObjectName(QStringLiteral("conference_listedit_begintime"));
    const int w = m_options.serviceModeTwo ? 130 : 110;
    m_startEditor->setFixedSize(w, 34);
    m_startEditor->setEditContentsMargins(0, 0, 8, 0);
    if (m_startEditor->defaultButton(1, -1))
        m_startEditor->defaultButton(1, -1)->setFixedSize(12, 12);
    m_startEditor->setMaxPopupHeight(152);
    m_startEditor->setRowHeight(34);
    m_startEditor->setPopupMargins(0, 10, 0, 10);
    m_startEditor->setPopupWidth(w);
    m_startEditor->lineEdit()->setMaxLength(5);
    m_startEditor->setPopupFlags(KivoTimeSelectEditor::OpenOnMousePress);

    if (threshold < 1) {
        if (m_startEditor->defaultButton(1, -1))
            m_startEditor->defaultButton(1, -1)->setEnabled(false);
    } else {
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
        label->setObjectName(QStringLiteral("%1_text").arg(QStringLiteral("begin_time")));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedHeight(30);
        label->setText(kText_conference_before_start_time_threshold.arg(threshold));
        tipLayout->addWidget(label);
        tip->hide();
        m_startEditor->setDefaultButtonHoverHandler([this](bool hover) {
            if (!m_startEditor->isEnabled())
                return;
            for (QWidget *candidate : findChildren<QWidget *>(QStringLiteral("tips_container"))) {
                if (candidate->property("tips_type").toString() != QLatin1String("begin_time"))
                    continue;
                if (!hover) {
                    candidate->hide();
                } else if (candidate->isHidden()) {
                    QWidget *button = m_startEditor->defaultButton(1, -1);
                    const QPoint at = m_startEditor->mapTo(this, button->pos());
                    candidate->move(at.x() + button->width() / 2 - candidate->width() / 2,
                                    at.y() - 5 - candidate->height());
                    candidate->show();
                }
            }
        });
    }

    m_hourModel = new KivoConferenceTimeModel(m_startEditor);
    m_minuteModel = new KivoConferenceTimeModel(m_startEditor);
    m_startEditor->setModels(m_hourModel, m_minuteModel);
    auto *hourDelegate = new KivoConferenceTimeDelegate(this);
    auto *minuteDelegate = new KivoConferenceTimeDelegate(this);
    m_startEditor->hourListView()->setItemDelegate(hourDelegate);
    m_startEditor->minuteListView()->setItemDelegate(minuteDelegate);
    connect(m_startEditor, &KivoTimeSelectEditor::mainListViewHoverStateChanged, hourDelegate,
            &KivoConferenceTimeDelegate::showHoverHighlight);
    connect(m_startEditor, &KivoTimeSelectEditor::minorListViewHoverStateChanged, minuteDelegate,
            &KivoConferenceTimeDelegate::showHoverHighlight);

    refreshStartTimeLists(fieldDate() <= KivoHomeClock::today());
    const QString text = m_startEditor->lineEdit()->text();
    m_startEditor->setCurrentIndexes(m_startEditor->findHourText(text.section(QLatin1Char(':'), 0, 0)),
                                     m_startEditor->findMinuteText(text.section(QLatin1Char(':'), 1)));

    connect(m_startEditor, &KivoTimeSelectEditor::editTextFinished, this,
            &KivoConferenceWindow::keepStartTimeValid);
    connect(m_startEditor, &KivoTimeSelectEditor::focusChanged, this,
            [this] { keepStartTimeValid(m_startEditor->lineEdit()->text()); });
    connect(m_startEditor, &KivoTimeSelectEditor::mainListViewIndexChange, this,
            [this](const QModelIndex &index) {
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
        const bool past = hour < now.hour() || (hour == now.hour() && m < now.minute());
        minutes.append({twoDigits(m), !todayOrEarlier || !past});
    }
    m_minuteModel->setItems(minutes);
}

void KivoConferenceWindow::refreshStartTimeLists(bool todayOrEarlier)
{
    const QDateTime now = KivoHomeClock::now();
    QString defaultStart = QStringLiteral("09:00");
    if (todayOrEarlier) {
        defaultStart = QStringLiteral("%1:%2").arg(twoDigits(now.time().hour()),
                                                   twoDigits(now.time().minute()));
        if (m_createTime.isNull())
            m_createTime = now;
    }
    const QString start = m_info.beginTime.isNull()
                              ? defaultStart
                              : m_info.beginTime.toString(QStringLiteral("HH:mm"));
    if (m_initialStartText.isEmpty())
        m_initialStartText = start;
    m_startEditor->lineEdit()->setText(start);
    m_lastValidStart = start;

    QVector<KivoConferenceTimeItem> hours;
    for (int h = 0; h < 24; ++h)
        hours.append({twoDigits(h), !todayOrEarlier || h >= now.time().hour()});
    m_hourModel->setItems(hours);
    const int startHour = start.section(QLatin1Char(':'), 0, 0).toInt();
    refreshMinutes(startHour, todayOrEarlier);

    const int hourRow = m_startEditor->findHourText(twoDigits(startHour));
    if (hourRow >= 0)
        m_startEditor->setProperty("init_hour_index", QVariant::fromValue(m_hourModel->index(hourRow, 0)));
    const int startMinute = start.section(QLatin1Char(':'), 1, 1).toInt();
    const int minuteRow = m_startEditor->findMinuteText(twoDigits((startMinute / 5 + 1) * 5));
    if (minuteRow >= 0)
        m_startEditor->setProperty("init_minute_index",
                                   QVariant::fromValue(m_minuteModel->index(minuteRow, 0)));
}

bool KivoConferenceWindow::isValidStartTime(const QString &text) const
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-1]?[0-9]|2[0-3]):([0-5][0-9])")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    if (fieldDate() != KivoHomeClock::today())
        return true;
    const QTime now = KivoHomeClock::now().time();
    const int h = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    return now.hour() < h || (now.hour() == h && now.minute() < m);
}

void KivoConferenceWindow::keepStartTimeValid(const QString &text)
{
    if (isValidStartTime(text)) {
        m_startEditor->lineEdit()->setText(text);
        m_lastValidStart = text;
        return;
    }
    if (!isValidStartTime(m_lastValidStart))
        m_lastValidStart = KivoHomeClock::now().toString(QStringLiteral("HH:mm"));
    m_startEditor->lineEdit()->setText(m_lastValidStart);
}

bool KivoConferenceWindow::checkStartTime()
{
    if (isValidStartTime(m_startEditor->lineEdit()->text()))
        return true;
    refreshStartTimeLists(true);
    return false;
}

void KivoConferenceWindow::buildChipArea(QWidget *row)
{
    m_countLabel = new QLabel(row);
    m_countLabel->setObjectName(QStringLiteral("conference_label_selectedaddattendeesnum"));
    m_countLabel->setFixedWidth(80);
    m_countLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    m_flow->addWidget(new KivoAttendeesLabel(m_info.host.id, m_info.host.name, m_info.host.email,
                                             false));

    m_remaining = m_info.attendees.size();
    m_next = 0;
    m_batch = qMin(m_remaining, kChipBatch);
    addNextChipBatch();
    m_fillTimer = new QTimer;
    m_fillTimer->setInterval(kChipIntervalMs);
    connect(m_fillTimer, &QTimer::timeout, this, [this] {
        if (m_remaining < 1) {
            m_fillTimer->stop();
            m_fillTimer->deleteLater();
            m_fillTimer = nullptr;
        }
        addNextChipBatch();
    });
    m_fillTimer->start();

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
    for (int i = m_next; i < m_next + m_batch && i < m_info.attendees.size(); ++i) {
        const ConferenceService::KivoConferenceAttendee &attendee = m_info.attendees.at(i);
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
        if (chip.id != 0 && m_chips.contains(chip.id))
            continue;
        const bool closable = !KivoHierarchySearchTableModel::isSignedInAccount(chip.id);
        auto *label = new KivoAttendeesLabel(chip.id, chip.name, chip.email, closable);
        m_flow->addWidget(label);
        connect(label, &KivoAttendeesLabel::labelClose, this, &KivoConferenceWindow::removeLable);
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
        label->hide();
        m_flow->removeWidget(label);
        label->deleteLater();
    }
}

void KivoConferenceWindow::clearAttendeeChips()
{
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
    m_countLabel->setText(kText_conference_alreadyselect_p.arg(QString::number(selectedAttendeeCount())));
    emit selectNumChanged();
}

int KivoConferenceWindow::selectedAttendeeCount() const
{
    return m_chips.size() + 1;
}
