#include "roomwindow/kivoroomlayoutselectbutton.h"

#include "platform/kivoutils/kivomousearea.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {
// Between the title and the arrow, so that the longest title never reaches the arrow.
constexpr int kArrowGap = 6;
} // namespace

KivoRoomLayoutSelectButton::KivoRoomLayoutSelectButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("top_toolbar_layout_select_button"));
    setFixedSize(90, 20);

    m_left = new KivoToolButton(QStringLiteral("day_schedule_arrow_down"), this);
    m_left->setObjectName(QStringLiteral("layout_select_button_left"));
    m_left->setFixedSize(12, 12);
    // the layout's icon drawn whole at the button's size (the skin draws it larger elsewhere)
    m_left->setIconSize(QSize(12, 12));
    m_left->enableHoverDetected(true);
    m_left->setCheckable(true);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("top_toolbar_layout_select_button_title"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // a small caption, so that the longest mode title fits between the two buttons
    QFont caption = m_title->font();
    caption.setPixelSize(12);
    m_title->setFont(caption);
    // A title's width follows its font (the application's, set later, or a theme's).
    m_title->installEventFilter(this);

    m_right = new KivoToolButton(QStringLiteral("synclayout_toolbar_down_arrow"), this);
    m_right->setObjectName(QStringLiteral("layout_select_button_right"));
    m_right->setFixedSize(12, 12);
    m_right->enableHoverDetected(true);
    m_right->setCheckable(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_left, 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(m_right, 0, Qt::AlignVCenter);

    applyState();

    m_area = new KivoMouseArea(this);
    m_area->setGeometry(rect());
    const auto forward = [this](QEvent::Type type) {
        for (QWidget *widget : { static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_right),
                                 static_cast<QWidget *>(m_title) }) {
            QEvent event(type);
            QApplication::sendEvent(widget, &event);
        }
    };
    m_area->setEnterCallback([this, forward]() {
        forward(QEvent::Enter);
        m_state = 1;
        applyState();
    });
    m_area->setLeaveCallback([this, forward]() {
        forward(QEvent::Leave);
        m_state = 0;
        applyState();
    });
    m_area->setPressCallback([this](QMouseEvent *) { emit clicked(); });
}

KivoRoomLayoutSelectButton::~KivoRoomLayoutSelectButton() = default;

void KivoRoomLayoutSelectButton::setIconName(const QString &iconName)
{
    m_left->setIconName(iconName);
}

QString KivoRoomLayoutSelectButton::iconName() const
{
    return m_left->iconName();
}

void KivoRoomLayoutSelectButton::setText(const QString &text)
{
    m_text = text;
    m_title->setText(text);
    m_title->setToolTip(QString());
    m_area->setToolTip(QString());
    fitTitle();
}

void KivoRoomLayoutSelectButton::fitTitle()
{
    // 90 px wide, or wider where a title needs more between the two buttons: the label's whole
    // text, as far as its letters reach, and a gap before the arrow.
    m_title->ensurePolished();
    const int title = m_title->text().isEmpty() ? 0 : m_title->sizeHint().width();
    const int need = m_left->width() + 6 + title + kArrowGap + m_right->width();
    setFixedWidth(qMax(90, need));
}

bool KivoRoomLayoutSelectButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::FontChange)
        fitTitle();
    return QWidget::eventFilter(watched, event);
}

QString KivoRoomLayoutSelectButton::text() const
{
    return m_text;
}

int KivoRoomLayoutSelectButton::buttonState() const
{
    return m_state;
}

void KivoRoomLayoutSelectButton::onPageVisibleChanged(bool visible)
{
    m_left->setChecked(visible);
    m_right->setIconName(visible ? QStringLiteral("synclayout_toolbar_up_arrow")
                                 : QStringLiteral("synclayout_toolbar_down_arrow"));
    m_right->setChecked(visible);
    m_state = visible ? 2 : 0;
    applyState();
}

void KivoRoomLayoutSelectButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_area)
        m_area->setGeometry(rect());
}

void KivoRoomLayoutSelectButton::applyState()
{
    m_title->setProperty("button_state", m_state);
    m_title->style()->unpolish(m_title);
    m_title->style()->polish(m_title);
}
