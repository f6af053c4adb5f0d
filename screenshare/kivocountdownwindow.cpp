/*
 * Shows a number and a caption on a dark disc and lowers the number with a repeating timer. The
 * constructor only prepares the timer; nothing counts until start() is called. The tick that
 * reaches zero emits finished() and then closes the window, so finished() comes before the
 * closed() of that close.
 */
#include "screenshare/kivocountdownwindow.h"

#include "app/kivouitexts.h"
#include "platform/oscompat/kivotimescale.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

KivoCountDownWindow::KivoCountDownWindow(int count, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
    , m_timer(new QTimer(this))
    , m_numberLabel(new QLabel(this))
    , m_textLabel(new QLabel(this))
{
    // Leaves the corners outside the painted disc see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Deletion on close means the window has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(270, 270);

    m_numberLabel->setText(QStringLiteral("%1").arg(m_count));
    m_numberLabel->setStyleSheet(QStringLiteral("font:108px;color:#edf1fa;"));
    m_numberLabel->setAlignment(Qt::AlignCenter);
    m_numberLabel->setFixedHeight(108);
    m_numberLabel->setMargin(0);

    m_textLabel->setText(kText_start_screen_sharing_now);
    m_textLabel->setStyleSheet(QStringLiteral("font:20px;color:#edf1fa;"));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setFixedHeight(30);
    m_textLabel->setMargin(0);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_numberLabel);
    layout->addWidget(m_textLabel);
    layout->addStretch();

    m_timer->setInterval(kivoScaledMs(1000));
    connect(m_timer, &QTimer::timeout, this, &KivoCountDownWindow::tick);
}

KivoCountDownWindow::~KivoCountDownWindow() = default;

void KivoCountDownWindow::start()
{
    // A second call restarts the current interval but does not reset the count.
    m_timer->start();
}

void KivoCountDownWindow::tick()
{
    // A count of 3 shows 2, 1, 0 and finishes on the third tick; a starting count of 0 or less
    // finishes on the first.
    --m_count;
    m_numberLabel->setText(QStringLiteral("%1").arg(m_count));
    if (m_count > 0)
        return;
    // Stopped before the signal, so a receiver that runs its own event loop gets no further ticks.
    m_timer->stop();
    // A receiver of finished() may close (and so delete) the window itself.
    const QPointer<KivoCountDownWindow> self(this);
    emit finished();
    if (self)
        close();
}

void KivoCountDownWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.9));
    painter.drawEllipse(rect());
}

void KivoCountDownWindow::closeEvent(QCloseEvent *event)
{
    // Deletion on close is deferred, so if a receiver of finished() closes the window, tick()
    // still finds it alive and closes it again. The flag keeps closed() to one emission.
    if (!m_closeReported) {
        m_closeReported = true;
        emit closed();
    }
    QWidget::closeEvent(event);
}
