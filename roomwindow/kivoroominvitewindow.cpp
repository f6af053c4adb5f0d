/*
 * Builds a fixed-size frameless window with a meeting's invitation facts and emits the link or a
 * whole invitation text when a copy button is clicked. The constructor lays out title, facts and
 * buttons once; setContent() stores the facts in m_content and fills the labels, shortening what
 * does not fit. Subject and host depend on their laid-out width, so eventFilter() runs fitValues()
 * again when either label is resized. The full link is kept as m_link's tooltip, and both copy
 * actions read it from there.
 */
#include "roomwindow/kivoroominvitewindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 480;
constexpr int kHeight = 334;
constexpr int kTitleHeight = 35;
// The sections share the window's height inside its shadow: title and buttons keep theirs, the
// facts take the rest. A line is as high as the font's lines, so that no descender is cut.
constexpr int kBottomHeight = 66;
constexpr int kLineHeight = 20;
constexpr int kCaptionWidth = 78;
constexpr int kSelfNameWidth = 230;
constexpr int kValueWidth = 300;
constexpr int kGroupFrom = 9;

// A missing key gives an empty string, so callers need not test for it.
QString text(const QVariantMap &content, const char *key)
{
    return content.value(QLatin1String(key)).toString();
}

// "<name> invites you to a meeting".
QString invitationLine(const QString &name)
{
    // replace() fills in the name wherever "%1" stands and leaves other percent signs in the
    // translated text alone.
    return QString(kText_conference_invite_placeholder_p).replace(QLatin1String("%1"), name);
}

// Only the height is fixed here; the width follows in the constructor, once all captions have been
// measured.
QLabel *captionLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setFixedHeight(kLineHeight);
    return label;
}

QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedHeight(kLineHeight);
    return label;
}
} // namespace

KivoRoomInviteWindow::KivoRoomInviteWindow(QWidget *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("room_share_window"), flags, parent, 1)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setDragable(true);
    setDeleteOnClose(true);
    setTitleHeight(0);

    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    outer->setSpacing(0);
    // The margin equals the blur radius, which leaves the shadow its room around the container.
    outer->setContentsMargins(radius, radius, radius, radius);
    auto *shadow = new KivoWindowShadowEffect(this, radius);
    // The opacity is cut to a whole number: 0.3 * 255 = 76.5 becomes 76.
    shadow->setShadowColor(QColor(QStringLiteral("#000000")), int(0.3 * 255));
    shadow->setBackgroundColor(QColor(QStringLiteral("#27292b")));
    // Needed for the margin to show what lies behind the window; with a radius of 0 there is no
    // margin to see through.
    if (radius > 0)
        setAttribute(Qt::WA_TranslucentBackground);

    auto *container = new QWidget(central);
    container->setObjectName(QStringLiteral("room_share_window_container"));
    outer->addWidget(container);
    auto *sections = new QVBoxLayout(container);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);

    // Title: the caption in the middle, the close button at the right.
    auto *titleSection = new QWidget(container);
    titleSection->setObjectName(QStringLiteral("title_container"));
    titleSection->setFixedHeight(kTitleHeight);
    auto *titleLayout = new QHBoxLayout(titleSection);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    auto *title = new QLabel(kText_invite_attendees, titleSection);
    title->setObjectName(QStringLiteral("title_label"));
    title->setAlignment(Qt::AlignCenter);
    auto *close = new KivoToolButton(QStringLiteral("general_close"), titleSection);
    close->setObjectName(QStringLiteral("close_button"));
    close->setFixedSize(30, 30);
    // hide() sends no close event, so this button does not go through the closing that
    // setDeleteOnClose() is about.
    connect(close, &KivoToolButton::clicked, this, &QWidget::hide);
    // Balances the 30 px close button on the other side, so that the title is centred on the whole
    // window and not on the space left of the button.
    titleLayout->addSpacing(30);
    titleLayout->addStretch();
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(close);

    // Content: the invitation line and the facts.
    auto *contentSection = new QWidget(container);
    contentSection->setObjectName(QStringLiteral("content_container"));
    // Takes the height the two fixed sections leave: 334 - 35 - 66 = 233 px, less twice the shadow
    // radius.
    contentSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *contentLayout = new QVBoxLayout(contentSection);
    contentLayout->setSpacing(0);
    // The side margins 44 and 48 appear again in the calculation of m_link's width below; change
    // them together.
    contentLayout->setContentsMargins(44, 0, 48, 0);
    m_contentTitle = new QLabel(contentSection);
    m_contentTitle->setObjectName(QStringLiteral("content_title"));
    m_contentTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Room for two wrapped lines and 8 px more, 48 px in all.
    m_contentTitle->setFixedHeight(2 * kLineHeight + 8);
    m_contentTitle->setWordWrap(true);
    contentLayout->addWidget(m_contentTitle);

    auto *form = new QFormLayout;
    form->setSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_number = valueLabel(contentSection);
    m_subject = valueLabel(contentSection);
    m_startTime = valueLabel(contentSection);
    m_host = valueLabel(contentSection);
    // The captions' column: wider where a language's caption needs it, the same for every row,
    // the link's row included, so that the values start on one line.
    auto *linkCaption = new QLabel(kText_conference_link, contentSection);
    // The link's caption is left out of this list because its row is built separately and its
    // label gets a different width; it still takes part in the measuring below.
    QList<QLabel *> captions{captionLabel(kText_conference_id, contentSection),
                             captionLabel(kText_conference_title, contentSection),
                             captionLabel(kText_conference_start_time, contentSection),
                             captionLabel(kText_conference_detail_host_description_p, contentSection)};
    int captionWidth = kCaptionWidth;
    // The widest caption sets the column, with 2 px to spare and never less than 78. If the widest
    // text measures 96 px, every caption gets 98.
    for (QLabel *caption : qAsConst(captions) + QList<QLabel *>{linkCaption})
        captionWidth = qMax(captionWidth, caption->fontMetrics().horizontalAdvance(caption->text()) + 2);
    for (QLabel *caption : qAsConst(captions))
        caption->setFixedWidth(captionWidth);
    m_subject->setObjectName(QStringLiteral("subject_label"));
    m_host->setObjectName(QStringLiteral("host_label"));
    // shortened again to the width the form lays them out in
    m_subject->installEventFilter(this);
    m_host->installEventFilter(this);
    form->addRow(captions.at(0), m_number);
    form->addRow(captions.at(1), m_subject);
    form->addRow(captions.at(2), m_startTime);
    form->addRow(captions.at(3), m_host);
    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(0);
    linkRow->setContentsMargins(0, 0, 0, 0);
    // This row spans both form columns, so the form's 10 px column gap does not apply to it and is
    // added to the caption instead: 78 + 10 = 88 px. The link then starts where the other values
    // do.
    linkCaption->setFixedSize(captionWidth + form->horizontalSpacing(), 2 * kLineHeight);
    linkCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_link = new QLabel(contentSection);
    m_link->setObjectName(QStringLiteral("url_textedit"));
    m_link->setFixedHeight(2 * kLineHeight);
    // 300 px, or what the window leaves beside the caption inside its margins and shadow
    m_link->setFixedWidth(qMin(kValueWidth, kWidth - 2 * radius - 44 - 48 - linkCaption->width()));
    m_link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_link->setWordWrap(true);
    linkRow->addWidget(linkCaption);
    linkRow->addWidget(m_link);
    form->addRow(linkRow);
    contentLayout->addLayout(form);

    // Buttons.
    auto *bottomSection = new QWidget(container);
    bottomSection->setObjectName(QStringLiteral("bottom_container"));
    bottomSection->setFixedHeight(kBottomHeight);
    auto *bottomLayout = new QHBoxLayout(bottomSection);
    bottomLayout->setContentsMargins(0, 18, 0, 18);
    bottomLayout->setSpacing(14);
    auto *copyLink = new KivoToolButton(bottomSection);
    copyLink->setObjectName(QStringLiteral("copy_link_button"));
    copyLink->setText(kText_copy_shared_url);
    copyLink->setFixedHeight(30);
    copyLink->setFixedWidthAtLeast(120);
    auto *copyText = new KivoToolButton(bottomSection);
    copyText->setObjectName(QStringLiteral("copy_text_button"));
    copyText->setText(kText_copy_Invite_text);
    copyText->setFixedHeight(30);
    copyText->setFixedWidthAtLeast(120);
    bottomLayout->addStretch();
    bottomLayout->addWidget(copyLink);
    bottomLayout->addWidget(copyText);
    bottomLayout->addStretch();
    connect(copyLink, &KivoToolButton::clicked, this, [this]() {
        KivoIndicatorWrapper::showTextHUD(this, kText_copy_succeeded, QPoint(0, 35), false);
        // The tooltip holds the full link, whereas the label's text may be shortened. This class
        // does not touch the clipboard itself; the signal's receiver gets the text.
        emit inviteMemberRequested(m_link->toolTip());
    });
    connect(copyText, &KivoToolButton::clicked, this, [this]() {
        KivoIndicatorWrapper::showTextHUD(this, kText_copy_succeeded, QPoint(0, 35), false);
        // Built at the moment of the click, so it reflects the latest setContent().
        emit inviteMemberRequested(inviteText());
    });

    sections->addWidget(titleSection);
    sections->addWidget(contentSection);
    sections->addWidget(bottomSection);
    setupCentralWidget(central, true);
}

KivoRoomInviteWindow::~KivoRoomInviteWindow() = default;

QString KivoRoomInviteWindow::groupedNumber(const QString &number)
{
    // "12345678" stays as it is, "123456789" becomes "123-456-789" and "1234567890" becomes
    // "123-456-7890": the last group takes whatever remains.
    if (number.size() < kGroupFrom)
        return number;
    return QStringLiteral("%1-%2-%3").arg(number.left(3), number.mid(3, 3), number.mid(6));
}

void KivoRoomInviteWindow::setContent(QVariantMap content)
{
    // An empty map is no request to clear: the previous facts and labels stay.
    if (content.isEmpty())
        return;
    m_content = content;
    // Kept apart from m_content, because content without this key leaves the earlier password in
    // force for inviteText(). A key with an empty value clears it.
    if (content.contains(QStringLiteral("password")))
        m_password = text(content, "password");
    const QFontMetrics numberFont(m_number->font());
    // Only the name is shortened, to 230 px, so the sentence around it stays whole.
    m_contentTitle->setText(invitationLine(numberFont.elidedText(text(content, "self_name"), Qt::ElideMiddle, kSelfNameWidth)));
    m_number->setText(groupedNumber(text(content, "conference_id")));
    // Reads m_content, so the assignment above has to come before it.
    fitValues();
    m_startTime->setText(text(content, "start_time"));
    const QString link = text(content, "invite_url");
    // Set even when the link fits, since the copy button and inviteText() take the link from here.
    m_link->setToolTip(link);
    const QFontMetrics linkFont(m_link->font());
    // (a few pixels kept for the last letter's edge, which may reach past its advance)
    const int room = m_link->width() - 3;
    // The label's width was fixed in the constructor, so the link is fitted once here and needs no
    // refitting on resize. A 284 px label gives 281 px for the text.
    m_link->setText(linkFont.horizontalAdvance(link) > room ? linkFont.elidedText(link, Qt::ElideMiddle, room) : link);
}

void KivoRoomInviteWindow::fitValues()
{
    // Both labels are measured with the subject's font, so the two have to share the same one.
    const QFontMetrics font(m_subject->font());
    const auto show = [&font](QLabel *label, const QString &value) {
        // (a label not laid out yet has its default width: 300 px then; a few pixels are kept
        // for the last letter's edge, which may reach past its advance)
        const bool laidOut = label->testAttribute(Qt::WA_Resized) || label->isVisible();
        // A 200 px label gives 197 px for the text, and one of 320 px is capped at 300.
        int room = laidOut ? qMin(kValueWidth, label->width() - 3) : kValueWidth;
        QString shown = font.elidedText(value, Qt::ElideMiddle, room);
        // and shorter still while the letters' ink (the ellipsis's in a fallback font among them)
        // reaches past the label
        while (laidOut && shown != value && room > 0 && font.boundingRect(shown).width() > label->width() - 1) {
            // Narrows in steps of 2 px, for example 197, 195, 193, until the drawn text fits or no
            // room is left. A value shown in full never enters the loop.
            room -= 2;
            shown = font.elidedText(value, Qt::ElideMiddle, room);
        }
        // Setting a text makes the layout recalculate, which can resize the label and lead back
        // here through eventFilter(). Skipping an unchanged text lets that settle.
        if (label->text() != shown)
            label->setText(shown);
        // The tooltip offers the full value only where the label shows less, and an earlier one is
        // cleared.
        label->setToolTip(shown == value ? QString() : value);
    };
    show(m_subject, text(m_content, "conference_subject"));
    show(m_host, text(m_content, "host_name"));
}

bool KivoRoomInviteWindow::eventFilter(QObject *watched, QEvent *event)
{
    // When a resize event arrives the label already has its new width, so fitValues() measures the
    // right one. The event is still passed on to the base class and not consumed here.
    if (event->type() == QEvent::Resize && (watched == m_subject || watched == m_host))
        fitValues();
    return KivoWindow::eventFilter(watched, event);
}

QVariantMap KivoRoomInviteWindow::content() const
{
    return m_content;
}

QString KivoRoomInviteWindow::inviteText() const
{
    // Built from the facts themselves: labels may show them shortened.
    QString result = invitationLine(text(m_content, "self_name")) + QStringLiteral("\n\n");
    // The number is written without the dashes that groupedNumber() puts into the label, so
    // "123456789" is sent as it came.
    result += kText_conference_id + QStringLiteral("\t\t") + text(m_content, "conference_id") + QLatin1Char('\n');
    result += kText_conference_title + QLatin1Char('\t') + text(m_content, "conference_subject") + QLatin1Char('\n');
    // Without a password the whole line is left out, caption included.
    if (!m_password.isEmpty())
        result += kText_conference_pwd + QLatin1Char('\t') + m_password + QLatin1Char('\n');
    result += kText_conference_start_time + QLatin1Char('\t') + text(m_content, "start_time") + QLatin1Char('\n');
    result += kText_conference_detail_host_description_p + QStringLiteral("\t\t") + text(m_content, "host_name") +
              QLatin1Char('\n');
    // The link comes from the tooltip set by the last setContent(); before the first one it is
    // empty.
    result += kText_conference_link + QLatin1Char('\t') + m_link->toolTip() + QLatin1Char('\n');
    return result;
}
