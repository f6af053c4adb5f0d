/*
 * Draws one roster row from the display text and the member map that the model returns for the
 * index. paint lets the style draw the ground, adds the hover tint and the name, then walks from
 * the right edge to the left, placing one icon per state. The bar in the microphone icon takes its
 * height from the room's video source at each paint, so a changing level shows only when the view
 * repaints.
 */
#include "chat/kivomemberlistdelegate.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "chat/kivomemberlistmodel.h"
#include "platform/kivoutils/kivothemer.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivovideosourcefactory.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QtMath>

namespace {
constexpr int kIcon = 16;
// Used only to centre the icons; the delegate gives no size hint of its own, so the view has to
// make its rows this high.
constexpr int kRowHeight = 40;
// Where a row's name starts: the hover strip's left margin and its name field's own margin.
constexpr int kNameIndent = 24;
const QColor kLevelColor(0x0a, 0x84, 0xfe);
const QColor kBadgeFill(0x1f, 0x20, 0x22);
const QColor kBadgeText(0xb3, 0xb6, 0xba);
// The ground of the row under the pointer (the table selects the hovered row): a light tint, on
// which the name keeps its colour and the state icons stay as readable as on the white rows.
const QColor kHoveredGround(0xee, 0xf1, 0xf5);

// Gives -1 when the room service, its source factory or the member's source is missing; paint then
// draws no bar.
int soundLevelOf(const QString &id)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoVideoSourceFactory *factory = room ? room->videoSourceFactory() : nullptr;
    const auto source = factory ? factory->queryVideoSource(id) : QSharedPointer<KivoVideoSourceModel>();
    return source ? source->soundLevel() : -1;
}

} // namespace

KivoMemberListDelegate::KivoMemberListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    KivoThemer *themer = KivoThemer::instance();
    m_speakerMute = themer->truncateIcon(kKivoIconMemberlistSetSpeakerMute, QIcon::Normal);
    m_micOn = themer->truncateIcon(kKivoIconMemberlistMicOn, QIcon::Normal);
    m_micOff = themer->truncateIcon(kKivoIconMemberlistMicOff, QIcon::Normal);
    m_cameraOn = themer->truncateIcon(kKivoIconMemberlistCameraOn, QIcon::Normal);
    m_cameraOff = themer->truncateIcon(kKivoIconMemberlistCameraOff, QIcon::Normal);
    m_permissionOn = themer->truncateIcon(kKivoIconMemberlistPermissionOn, QIcon::Normal);
    m_permissionOff = themer->truncateIcon(kKivoIconMemberlistPermissionOff, QIcon::Normal);
}

KivoMemberListDelegate::~KivoMemberListDelegate() = default;

void KivoMemberListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The row's background from the style, its name indented to where the hover strip over the
    // row shows the name, so that the name does not move when the strip appears.
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QString name = copy.text;
    // With the text taken out the style draws only the ground, and the name can be placed by hand
    // below.
    copy.text.clear();
    // Has to be read before the flag is cleared; clearing it keeps the style's own selection and
    // focus frame off the row.
    const bool hovered = copy.state & QStyle::State_Selected;
    copy.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, widget);
    if (hovered)
        painter->fillRect(option.rect, kHoveredGround);
    if (!name.isEmpty()) {
        const QRect textRect = option.rect.adjusted(kNameIndent, 0, 0, 0);
        painter->save();
        painter->setFont(copy.font);
        painter->setPen(copy.palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          copy.fontMetrics.elidedText(name, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    // p is the top left corner of an icon and moves left before each one is drawn. In a row 380
    // pixels wide starting at 0 the right edge is 379, so p begins at 361 and the icons land at
    // 345, 321, 297 and, for a muted speaker, 273.
    QPoint p = option.rect.topRight() + QPoint(-18, (kRowHeight - kIcon) / 2);
    if (!index.model() || index.column() != 0)
        return;
    const QVariantMap data = index.data(KivoMemberListModel::MemberDataRole).toMap();
    if (data.isEmpty())
        return;

    painter->save();
    // Only role 2 with a permission below 1 gets the off icon; other roles show the on icon
    // whatever their value is.
    const bool permissionOff = data.value(QStringLiteral("role")).toInt() == 2
        && data.value(QStringLiteral("permission")).toInt() < 1;
    p.rx() -= kIcon;
    painter->drawPixmap(QRect(p, QSize(kIcon, kIcon)), permissionOff ? m_permissionOff : m_permissionOn);

    p.rx() -= kIcon + 8;
    painter->drawPixmap(QRect(p, QSize(kIcon, kIcon)),
                        data.value(QStringLiteral("microphone")).toBool() ? m_micOn : m_micOff);
    const int level = soundLevelOf(data.value(QStringLiteral("id")).toString());
    // The lowest steps draw nothing: level 2 gives height 0, level 3 gives 1, and from level 9 on
    // the bar has its full 7 pixels.
    if (level >= 0)
        drawSoundLevel(painter, 2, level - 2, p.x() + 7, p.y() + 6, 3, 7);

    p.rx() -= kIcon + 8;
    painter->drawPixmap(QRect(p, QSize(kIcon, kIcon)),
                        data.value(QStringLiteral("camera")).toBool() ? m_cameraOn : m_cameraOff);

    if (data.value(QStringLiteral("speakerMute")).toBool()) {
        p.rx() -= kIcon + 8;
        painter->drawPixmap(QRect(p, QSize(kIcon, kIcon)), m_speakerMute);
    }

    if (data.value(QStringLiteral("isWaiting")).toBool()) {
        // The name is measured at the 14 pixels that displayText uses for its elision, so the two
        // sizes belong together. The 28 below is the name indent of 24 plus a gap of 4.
        QFont nameFont;
        nameFont.setPixelSize(14);
        const int w = QFontMetrics(nameFont).horizontalAdvance(index.data(Qt::DisplayRole).toString());
        const QPoint origin(option.rect.left() + w + 28, option.rect.top() + 13);
        QFont badgeFont;
        badgeFont.setPixelSize(10);
        const int tw = QFontMetrics(badgeFont).horizontalAdvance(kText_waiting_text);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kBadgeFill);
        painter->drawRoundedRect(QRect(origin, QSize(tw + 6, 14)), 2, 2, Qt::AbsoluteSize);
        painter->setPen(kBadgeText);
        painter->setFont(badgeFont);
        painter->drawText(QRect(origin + QPoint(3, 0), QSize(tw, 14)), Qt::AlignCenter, kText_waiting_text);
    }
    painter->restore();
}

void KivoMemberListDelegate::drawSoundLevel(QPainter *painter, int r, int h, int x, int y, int w, int H)
{
    if (h <= 0)
        return;
    painter->save();
    painter->setPen(QPen(kLevelColor, 1, Qt::SolidLine));
    painter->setBrush(QBrush(kLevelColor, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect square(x, y, w, w);
    if (h <= r) {
        // A fill no higher than the radius is a slice of the bottom circle, with a as half its
        // angle. Qt counts in sixteenths of a degree and the span is twice a, hence 32. For r 2
        // and h 1, a is 60, so the slice starts near -30 degrees and runs 120 degrees clockwise
        // through the bottom.
        const double a = qRadiansToDegrees(std::acos(double(r - h) / r));
        painter->drawChord(square, int(a - 90) * 16, int(-a) * 32);
    } else if (h < H) {
        painter->drawChord(square, 0, -2880);
        painter->drawRect(QRect(x, y + w - 1 - h, w, h));
    } else {
        // Also taken for h above H, which caps the bar.
        painter->drawRoundedRect(QRect(x, y + w - H, w, H), r, r, Qt::AbsoluteSize);
    }
    painter->restore();
}
