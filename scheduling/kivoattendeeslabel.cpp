/*
 * Builds the chip for one attendee and computes the key under which a chip can be stored. The
 * close button removes nothing itself: it sends the id, name and e-mail through labelClose and
 * leaves the rest to the receiver.
 */
#include "scheduling/kivoattendeeslabel.h"

#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

KivoAttendeesLabel::KivoAttendeesLabel(int id, const QString &name, const QString &email,
                                       bool closable, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_name(name)
    , m_email(email)
{
    setFixedHeight(24);
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("home_conference_attendeeslabel_container"));
    container->setFixedHeight(24);

    m_label = new QLabel(container);
    m_label->setObjectName(QStringLiteral("label_name"));
    // The e-mail stands in for an empty name; a text wider than 236 pixels loses its end.
    const QString shown = name.isEmpty() ? email : name;
    m_label->setText(m_label->fontMetrics().elidedText(shown, Qt::ElideRight, 236));

    m_close = new KivoToolButton(QStringLiteral("attendees_label_close"), container);
    m_close->setFixedSize(12, 12);
    connect(m_close, &QAbstractButton::clicked, this,
            [this] { emit labelClose(m_id, m_name, m_email); });

    auto *inner = new QHBoxLayout(container);
    inner->setSpacing(0);
    inner->setContentsMargins(kNameInset, 1, 2, 0);
    inner->addWidget(m_label);
    inner->addSpacing(4);
    inner->addWidget(m_close);
    // Hidden, not left out, so closeButton() is valid for every chip. It happens before
    // adjustSize, so the chip's width does not count it.
    if (!closable)
        m_close->hide();
    container->adjustSize();

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(container);
    setObjectName(QStringLiteral("home_conference_attendeeslabel"));

    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("attendees_label"), sheet)) {
        setStyleSheet(sheet);
        style()->unpolish(this);
        style()->polish(this);
    }
}

void KivoAttendeesLabel::setId(int id)
{
    m_id = id;
}

void KivoAttendeesLabel::setText(const QString &text)
{
    m_label->setText(text);
}

int KivoAttendeesLabel::chipKey(int id, const QString &email)
{
    if (id != 0)
        return id;
    // The quint8 cast keeps bytes above 127 from being sign-extended. The negation wraps in 32
    // bits, so the key's sign does not tell a hash from an id: an empty e-mail gives 4294967296 -
    // 2166136261 = 2128831035.
    quint32 hash = 2166136261u;
    for (const char byte : email.toUtf8()) {
        hash ^= quint32(quint8(byte));
        hash *= 16777619u;
    }
    return int(0u - hash);
}
