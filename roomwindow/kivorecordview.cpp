/*
 * Drives a small frame with a pulsing symbol and a running time. start() resets the time, starts
 * the one-second timer and, through fadeOut(), the opacity animation; onTimeOut() advances the
 * time together with a tick count that selects the label's format; stop() ends both and hides the
 * label. The animation deletes itself once stopped, so m_pulse merely watches it and must be
 * tested before use.
 */
#include "roomwindow/kivorecordview.h"

#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
const char *const kModule = "RecordView";
constexpr int kTickMs = 1000;
constexpr int kLongFormatTicks = 3600;
constexpr int kPulseMs = 2000;
const QString kShortFormat = QStringLiteral("mm:ss");
const QString kLongFormat = QStringLiteral("hh:mm:ss");
} // namespace

KivoRecordView::KivoRecordView(QWidget *parent)
    : QFrame(parent)
    , m_elapsed(0, 0, 0, 0)
{
    m_symbol = new KivoToolButton(QStringLiteral("record"), this);
    m_symbol->setObjectName(QStringLiteral("record_btn"));
    m_symbol->setFixedSize(16, 16);
    m_symbol->setCheckable(false);
    m_symbol->setChecked(false);

    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("record_number"));
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel->setEnabled(false);
    m_timeLabel->setText(QTime(0, 0, 0, 0).toString(kLongFormat));
    m_timeLabel->hide();

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &KivoRecordView::onTimeOut);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(m_symbol);
    layout->addSpacing(6);
    layout->addWidget(m_timeLabel);
}

KivoRecordView::~KivoRecordView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The pulse goes with the symbol, after this frame's own members.
    if (m_pulse)
        disconnect(m_pulse.data(), nullptr, this, nullptr);
}

void KivoRecordView::start(QString text)
{
    m_recording = true;
    m_symbol->setEnabled(false);
    // Checkable comes first, because a Qt button ignores setChecked(true) while it is not
    // checkable.
    m_symbol->setCheckable(true);
    m_symbol->setChecked(true);
    m_elapsed = QTime(0, 0, 0, 0);
    // A fresh start counts from zero again, so the long format waits for a displayed hour.
    m_tickCount = 0;
    // A given text stays until the first tick, which replaces it with the counted time, "00:01".
    m_timeLabel->setText(text.isEmpty() ? m_elapsed.toString(kShortFormat) : text);
    m_timeLabel->show();
    // Starting a running timer restarts it, so a second start() does not make the time count
    // double.
    m_timer->start(kTickMs);
    fadeOut();
}

void KivoRecordView::stop()
{
    m_recording = false;
    m_symbol->setCheckable(false);
    m_symbol->setChecked(false);
    m_symbol->update();
    cancelFadeOut();
    m_tickCount = 0;
    m_timer->stop();
    m_timeLabel->hide();
}

QString KivoRecordView::text() const
{
    return m_timeLabel->text();
}

bool KivoRecordView::isRecording() const
{
    return m_recording;
}

int KivoRecordView::tickCount() const
{
    return m_tickCount;
}

void KivoRecordView::onTimeOut()
{
    m_elapsed = m_elapsed.addSecs(1);
    ++m_tickCount;
    // Tick 3599 shows "59:59" and tick 3600 "01:00:00". The choice rests on the tick count because
    // QTime wraps after 24 hours: tick 86400 shows "00:00:00", still in the long format.
    m_timeLabel->setText(m_elapsed.toString(m_tickCount < kLongFormatTicks ? kShortFormat : kLongFormat));
}

void KivoRecordView::fadeOut()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (isHidden())
        return;
    auto *effect = new QGraphicsOpacityEffect(m_symbol);
    effect->setOpacity(1.0);
    // Installing an effect deletes the symbol's previous one, so the animation that was driving it
    // is retired next.
    m_symbol->setGraphicsEffect(effect);
    if (m_pulse) {
        // Disconnected before stop(), so the old animation's finished and destroyed handlers do
        // not run while it is being replaced.
        disconnect(m_pulse.data(), nullptr, this, nullptr);
        m_pulse->stop();
        m_pulse = nullptr;
    }
    auto *pulse = new QPropertyAnimation(effect, QByteArrayLiteral("opacity"), m_symbol);
    pulse->setObjectName(QStringLiteral("fadeOut"));
    pulse->setEasingCurve(QEasingCurve::Linear);
    pulse->setStartValue(1.0);
    pulse->setEndValue(0.8);
    pulse->setDuration(kPulseMs);
    // Repeats until stopped: the opacity falls from 1.0 to 0.8 over two seconds, passing 0.9 after
    // one, then jumps back to 1.0.
    pulse->setLoopCount(-1);
    connect(pulse, &QPropertyAnimation::finished, this, []() { KIVO_LOG(kModule, "[%s][%s] [fadeOut] finished"); });
    connect(pulse, &QObject::destroyed, this, [this](QObject *gone) {
        // A pointer that already refers to a newer animation is left alone.
        if (m_pulse.data() == gone || m_pulse.isNull())
            m_pulse = nullptr;
    });
    m_pulse = pulse;
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

void KivoRecordView::cancelFadeOut()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_pulse)
        m_pulse->stop();
}
