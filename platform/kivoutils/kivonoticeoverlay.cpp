#include "platform/kivoutils/kivonoticeoverlay.h"

#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivotimescale.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
QList<KivoNoticeOverlay *> &allOverlays()
{
    static QList<KivoNoticeOverlay *> list;
    return list;
}
constexpr int kFadeMs = 300;

// What the user sees of the host: a window's shadow lies in its margins, around the window, and
// a notice stays on the window itself (a top tip under its top edge rather than over it).
QRect shownRect(const QWidget *host)
{
    QRect r = host->rect();
    if (const auto *window = qobject_cast<const KivoWindow *>(host)) {
        const int margin = window->shadowMargin();
        r.adjust(margin, margin, -margin, -margin);
    }
    return r;
}
} // namespace

KivoNoticeOverlay::KivoNoticeOverlay(QWidget *host, QObject *target, Kind kind, const QString &text, int type,
                                     int durationMs, const QPoint &offset, const QString &id)
    : QFrame(host)
    , m_kind(kind)
    , m_target(target)
    , m_host(host)
    , m_id(id)
    , m_type(type)
    , m_offset(offset)
{
    static const char *const names[] = {"text_hud", "top_text_hud", "state_hud", "progress_hud", "top_tip"};
    setObjectName(QString::fromLatin1(names[kind]));
    setAttribute(Qt::WA_TransparentForMouseEvents, kind != TopTip);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);
    if (kind == ProgressHUD) {
        m_spinner = new KivoSpinner(this, false, false);
        m_spinner->setInnerRadius(5);
        m_spinner->setLineLength(5);
        m_spinner->setLineWidth(2);
        m_spinner->setColor(Qt::white);
        layout->addWidget(m_spinner);
        m_spinner->start();
    }
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    QColor fg = Qt::white;
    if (kind == TopTip)
        fg = QColor(0x1F, 0x27, 0x33);
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(fg.name()));
    // measured in the sheet's font, the one the text is drawn in
    m_label->ensurePolished();
    const int maxWidth = host ? qMax(120, shownRect(host).width() - 40) : 420;
    // Short texts stay on one line, whole (a pixel to spare for the last letter's edge); long
    // ones wrap at the host's width with every line's height kept.
    // A text of several lines needs the width of its widest line.
    int need = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        need = qMax(need, m_label->fontMetrics().horizontalAdvance(line) + 1);
    if (need > maxWidth) {
        m_label->setWordWrap(true);
        m_label->setFixedWidth(maxWidth);
        m_label->setFixedHeight(m_label->heightForWidth(maxWidth));
    } else {
        m_label->setFixedWidth(need);
    }
    layout->addWidget(m_label);
    adjustSize();

    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);

    if (host)
        host->installEventFilter(this);
    allOverlays().append(this);
    place();
    show();
    raise();

    if (durationMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &KivoNoticeOverlay::dismiss);
        m_timer->start(kivoScaledMs(durationMs));
    }
    if (target && target != host)
        connect(target, &QObject::destroyed, this, &KivoNoticeOverlay::deleteLater);
}

KivoNoticeOverlay::~KivoNoticeOverlay()
{
    allOverlays().removeAll(this);
}

KivoNoticeOverlay::Kind KivoNoticeOverlay::kind() const
{
    return m_kind;
}

QObject *KivoNoticeOverlay::target() const
{
    return m_target.data();
}

QString KivoNoticeOverlay::id() const
{
    return m_id;
}

QString KivoNoticeOverlay::text() const
{
    return m_label->text();
}

int KivoNoticeOverlay::level() const
{
    return 0;
}

bool KivoNoticeOverlay::isDismissing() const
{
    return m_dismissing;
}

void KivoNoticeOverlay::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    allOverlays().removeAll(this);
    // the progress notices under this one move up into its place
    if (m_kind == ProgressHUD) {
        for (KivoNoticeOverlay *o : allOverlays()) {
            if (o->m_host == m_host && o->m_kind == ProgressHUD)
                o->place();
        }
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    auto *anim = new QPropertyAnimation(effect, "opacity", this);
    anim->setDuration(kivoScaledMs(kFadeMs));
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    connect(anim, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    anim->start();
}

QList<KivoNoticeOverlay *> KivoNoticeOverlay::overlays()
{
    return allOverlays();
}

void KivoNoticeOverlay::place()
{
    if (!m_host)
        return;
    adjustSize();
    const QRect r = shownRect(m_host);
    int x = r.left() + (r.width() - width()) / 2;
    int y = r.top() + (r.height() - height()) / 2;
    if (m_kind == TopTip || m_kind == TopTextHUD)
        y = r.top();
    // Progress notices of one host stand in a column, the later ones under the earlier ones,
    // rather than over each other.
    if (m_kind == ProgressHUD) {
        for (const KivoNoticeOverlay *o : allOverlays()) {
            if (o == this)
                break;
            if (o->m_host == m_host && o->m_kind == ProgressHUD)
                y += o->height() + 8;
        }
    }
    x += m_offset.x();
    y += m_offset.y();
    // The host clips its children: a notice pushed past an edge stays whole inside it.
    x = qMax(r.left(), qMin(x, r.left() + r.width() - width()));
    y = qMax(r.top(), qMin(y, r.top() + r.height() - height()));
    move(x, y);
}

bool KivoNoticeOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void KivoNoticeOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor bg(0x1F, 0x27, 0x33, 210);
    if (m_kind == TopTip) {
        switch (m_type) {
        case 2: bg = QColor(0xE6, 0xF7, 0xF0); break;
        case 3: bg = QColor(0xFD, 0xEC, 0xEE); break;
        case 1: bg = QColor(0xFF, 0xF4, 0xE5); break;
        default: bg = QColor(0xEA, 0xF2, 0xFE); break;
        }
    } else if (m_type == 1) {
        bg = QColor(0xE0, 0x4F, 0x5F, 230);
    }
    p.setBrush(bg);
    p.drawRoundedRect(rect(), 6, 6);
}

KIVO_UTILS_END_NAMESPACE
