/*
 * Keeps a set of days that have meetings and paints a dot for a date found in it. start() hooks
 * updateData to the scheduling controller and asks once at once; the answer arrives later in a
 * callback that replaces the whole set. paintHint only reads the set, so a calendar shows new days
 * when it next paints.
 */
#include "home/kivoconferencecalendarhint.h"

#include "home/kivoaccountcontrollermanager.h"
#include "home/kivohomeclock.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferencecontroller.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"

#include <QAtomicPointer>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

namespace {
const char *const kModule = "Conference";
constexpr int kDaysAhead = 365;
} // namespace

KivoConferenceCalendarHint *KivoConferenceCalendarHint::instance()
{
    static QAtomicPointer<KivoConferenceCalendarHint> hint;
    static QMutex mutex;
    // The first check spares the lock once the object exists; the second, under the lock, stops
    // two threads that both saw null from creating two. Storing with release and loading with
    // acquire means that whoever sees the pointer sees a finished object.
    if (!hint.loadAcquire()) {
        QMutexLocker lock(&mutex);
        if (!hint.loadAcquire())
            hint.storeRelease(new KivoConferenceCalendarHint());
    }
    return hint.loadAcquire();
}

KivoConferenceCalendarHint::KivoConferenceCalendarHint()
    : QObject(nullptr)
{
}

KivoConferenceCalendarHint::~KivoConferenceCalendarHint() = default;

void KivoConferenceCalendarHint::start()
{
    if (KivoAccountControllerManager *manager = kivoAccountControllerManager()) {
        if (KivoConferenceController *controller = manager->controller<KivoConferenceController>(true)) {
            // Every home window built starts the hint again: one connection is enough.
            connect(controller, &KivoConferenceController::conferenceOperateSucc, this,
                    &KivoConferenceCalendarHint::updateData, Qt::UniqueConnection);
        }
    }
    // Runs even when no controller was found, so the days are still fetched once.
    updateData();
}

QSet<QDateTime> KivoConferenceCalendarHint::days() const
{
    return m_days;
}

void KivoConferenceCalendarHint::updateData()
{
    KivoConferenceService *service = KivoCoreService::instance()->conferenceService();
    if (!service)
        return;
    const QDateTime begin = KivoHomeClock::today().startOfDay();
    service->getSchedule(begin, begin.addDays(kDaysAhead), this, [this](int error, QSet<QDateTime> days) {
        if (error != 0) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] get conference shchedule failed, err: %d", error);
            return;
        }
        m_days = days;
    });
}

void KivoConferenceCalendarHint::paintHint(int type, QPainter *painter, const QRect &rect, const QDate &date,
                                           const QDate &selectDate)
{
    // The set is searched for the exact start of the day, so its entries must be day starts too:
    // an entry at 09:30 would match no date.
    if (!painter || !m_days.contains(date.startOfDay()))
        return;
    painter->save();
    // White is needed only on the month calendar's blue circle; a selected day of type 1 keeps the
    // blue dot.
    const bool onSelected = type == 0 && date == selectDate;
    const QColor color(onSelected ? QStringLiteral("#FFFFFF") : QStringLiteral("#2953FF"));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(color);
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    // The centre is 4 px above the bottom edge: a 29 x 23 cell at (0, 0) gets it at (14, 19), with
    // the dot reaching from y 17 to 21.
    painter->drawEllipse(QPoint(rect.x() + rect.width() / 2, rect.y() + rect.height() - 4), 2, 2);
    painter->restore();
}
