/*
 * Builds a fixed-width panel with a meeting's subject, number, host and invitation link, plus a
 * button that copies the link. The constructor creates and styles the widgets once; setContent()
 * then fills them from a map and can be called again for new data. The labels are the only store
 * of that data: copying reads the link back from its label, so whatever that label holds is what
 * reaches the clipboard.
 */
#include "roomwindow/kivoconferenceinfoview.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KivoConferenceInfoView::KivoConferenceInfoView(QWidget *parent)
    : QWidget(parent)
{
    m_subject = new QLabel(this);
    m_subject->setWordWrap(true);
    // With the width fixed, word wrap makes a long subject grow downwards instead of widening the
    // panel.
    m_subject->setFixedWidth(340);
    m_subject->setObjectName(QStringLiteral("subject_label"));
    m_conferenceId = new QLabel(this);
    m_conferenceId->setObjectName(QStringLiteral("conference_id_label"));
    m_host = new QLabel(this);
    m_host->setObjectName(QStringLiteral("conference_host_label"));
    m_link = new QLabel(this);
    m_link->setWordWrap(true);
    m_link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_link->setContentsMargins(0, 6, 0, 0);
    m_link->setObjectName(QStringLiteral("conference_link_label"));
    // Subject, host and link come from the meeting's data: shown as plain text.
    for (QLabel *label : { m_subject, m_conferenceId, m_host, m_link })
        label->setTextFormat(Qt::PlainText);

    // Created without a parent; adding it to the panel's layout below makes it a child of this
    // widget, which then deletes it.
    m_copy = new KivoToolButton(QStringLiteral("copy_id"), nullptr);
    m_copy->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_copy->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_copy->setFixedSize(120, 32);
    m_copy->setCheckable(false);
    m_copy->setText(kText_copy_shared_url);
    m_copy->setButtonContentsMargins(15, 0, 0, 0);
    m_copy->setIconTextSpacing(4);
    m_copy->setObjectName(QStringLiteral("copy_link_button"));
    connect(m_copy, &KivoToolButton::clicked, this, &KivoConferenceInfoView::onCopyClicked);

    auto *linkCaption = new QLabel(kText_conference_link, this);
    linkCaption->setFixedSize(88, 35);
    linkCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines where a language's caption is longer than its width.
    linkCaption->setWordWrap(true);
    auto *linkRow = new QHBoxLayout();
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(0);
    linkRow->addWidget(linkCaption);
    linkRow->addWidget(m_link);

    auto *form = new QFormLayout();
    form->addRow(kText_conference_id, m_conferenceId);
    form->addRow(kText_conference_detail_host_description_p, m_host);
    // Added as a single layout, the row spans both form columns, so the caption's own fixed width,
    // not the form's label column, decides where the link starts.
    form->addRow(linkRow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setHorizontalSpacing(45);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(29, 25, 29, 27);
    layout->addWidget(m_subject, 0, Qt::AlignLeft);
    layout->addSpacing(14);
    layout->addLayout(form);
    layout->addSpacing(12);
    layout->addWidget(m_copy, 0, Qt::AlignHCenter);

    setFixedWidth(388);
    // Named before the style sheet is set, so that selectors on this name can match at once.
    setObjectName(QStringLiteral("conference_info_view"));
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("conference_info_view"), sheet))
        setStyleSheet(sheet);

    // The library's first flag would drop the background this pop-up is given; the shadow
    // keeps its own background colour and prefers the system's shadow. It lies within the
    // pop-up's own padding, which the translucent pop-up lets show the desktop around it.
    auto *shadow = KivoWindowShadowEffect::decorate(this, KivoWindowShadowEffect::toLimitedBlurRadius(5, true), nullptr);
    shadow->setBackgroundColor(QColor(QStringLiteral("#26292b")));
    shadow->setShadowColor(Qt::black);

    // The caption as high as its lines need in the pop-up's font, where a language wraps it.
    linkCaption->ensurePolished();
    // Must follow the style sheet and the polishing, since both can change the font that is
    // measured. 35 is the minimum: a caption needing 20 pixels keeps 35, one needing 44 gets 44.
    linkCaption->setFixedHeight(qMax(35, linkCaption->heightForWidth(linkCaption->width())));
}

KivoConferenceInfoView::~KivoConferenceInfoView() = default;

QString KivoConferenceInfoView::groupedConferenceNumber(const QString &number)
{
    // Shorter numbers stay ungrouped. From nine characters on, the last group takes the whole
    // rest: "123456789" becomes "123-456-789" and "1234567890" becomes "123-456-7890".
    if (number.size() < 9)
        return number;
    return QStringLiteral("%1-%2-%3").arg(number.left(3), number.mid(3, 3), number.mid(6));
}

QLabel *KivoConferenceInfoView::subjectLabel() const
{
    return m_subject;
}

QLabel *KivoConferenceInfoView::conferenceIdLabel() const
{
    return m_conferenceId;
}

QLabel *KivoConferenceInfoView::hostLabel() const
{
    return m_host;
}

QLabel *KivoConferenceInfoView::linkLabel() const
{
    return m_link;
}

KivoToolButton *KivoConferenceInfoView::copyButton() const
{
    return m_copy;
}

void KivoConferenceInfoView::setContent(QVariantMap mapId2Info)
{
    // An empty map leaves the previous content standing, whereas a key absent from a filled map
    // clears its label.
    if (mapId2Info.isEmpty())
        return;
    m_conferenceId->setText(groupedConferenceNumber(mapId2Info.value(QStringLiteral("conference_id")).toString()));
    m_subject->setText(mapId2Info.value(QStringLiteral("conference_subject")).toString());
    const QString host = mapId2Info.value(QStringLiteral("host_name")).toString();
    // Shortened in the middle to 300 pixels, measured in the label's font at the time of this
    // call.
    const QString shownHost = QFontMetrics(m_host->font()).elidedText(host, Qt::ElideMiddle, 300);
    m_host->setText(shownHost);
    // The full name is offered as a tooltip only if it was shortened; the empty string removes one
    // left by an earlier, longer name.
    m_host->setToolTip(shownHost == host ? QString() : host);
    m_link->setText(mapId2Info.value(QStringLiteral("invite_url")).toString());
}

void KivoConferenceInfoView::onCopyClicked()
{
    // Relies on the label holding the complete address: shortening it for display, as is done for
    // the host, would put the shortened text on the clipboard.
    QGuiApplication::clipboard()->setText(m_link->text());
    KivoIndicatorWrapper::showTextHUD(this, kText_copy_succeeded, QPoint(0, 55), false);
}
