/*
 * Draws one row at a time from live module data: paint asks the model for the module at the row,
 * picks the colours, then places title, wave and pause icon from left to right. Whether a row
 * counts as playing comes from the module's reserved value, while the shape of its wave comes from
 * the offsets kept here per module id. KivoCurrentSharingModuleView pushes those offsets in on its
 * timer ticks, and the list tests clicks against the place where paint puts the icon.
 */
#include "sharing/kivocurrentsharingmodulelistdelegate.h"

#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTextLeft = 18;
constexpr int kTextWidth = 220;
// The list's kPauseIconLeft of 224 is this width plus the 52 that paint adds; changing either one
// here moves the drawn icon away from the area that takes the click.
constexpr int kTextWidthBesidePause = 172;
constexpr int kIconSize = 20;
constexpr uint kPlayStatePlaying = 2;

QColor highlight(const char *name)
{
    QColor color(QString::fromLatin1(name));
    color.setAlphaF(0.96);
    return color;
}

} // namespace

// The two pause pixmaps are fetched once here and kept for the delegate's life. With a parent of
// another type the list stays null until setListView, and paint falls back to the option's font.
KivoCurrentSharingModuleListDelegate::KivoCurrentSharingModuleListDelegate(QWidget *parent)
    : QStyledItemDelegate(parent)
    , m_pausePixmap(KivoThemer::instance()->truncateIcon(QStringLiteral("media_pause_list"), QIcon::Normal))
    , m_pausePixmapActive(KivoThemer::instance()->truncateIcon(QStringLiteral("media_pause_list"), QIcon::Active))
    , m_listView(qobject_cast<KivoCurrentSharingModuleList *>(parent))
{
}

KivoCurrentSharingModuleListDelegate::~KivoCurrentSharingModuleListDelegate() = default;

void KivoCurrentSharingModuleListDelegate::setModel(KivoCurrentSharingModuleListModel *model)
{
    m_model = model;
}

KivoCurrentSharingModuleListModel *KivoCurrentSharingModuleListDelegate::model() const
{
    return m_model;
}

void KivoCurrentSharingModuleListDelegate::setListView(KivoCurrentSharingModuleList *list)
{
    m_listView = list;
}

KivoCurrentSharingModuleList *KivoCurrentSharingModuleListDelegate::listView() const
{
    return m_listView;
}

void KivoCurrentSharingModuleListDelegate::setWaveOffset(quint64 moduleId, int offset)
{
    // Storing an offset repaints nothing; the caller has to update the list's viewport.
    m_waveOffsets.insert(moduleId, offset);
}

int KivoCurrentSharingModuleListDelegate::waveOffset(quint64 moduleId) const
{
    return m_waveOffsets.value(moduleId, 0);
}

void KivoCurrentSharingModuleListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    const int row = index.row();
    const SharingModuleModel module = m_model ? m_model->moduleAt(row) : SharingModuleModel();
    // Without a model or a module the row is left wholly unpainted, its background included.
    if (!module)
        return;

    QStyleOptionViewItem styled = option;
    initStyleOption(&styled, index);
    const QRect background = styled.rect.adjusted(0, 0, 7, 0);
    const QRect r = option.rect;

    // Hover beats selection; a row that is merely selected keeps the text colour that tells the
    // current row from the others.
    QColor text(row == m_model->currentRow() ? QStringLiteral("#0a84fe") : QStringLiteral("#b3b6ba"));
    if (option.state & QStyle::State_MouseOver) {
        text = QColor(QStringLiteral("#edf1fa"));
        painter->fillRect(background, highlight("#0a84fe"));
    } else if (option.state & QStyle::State_Selected) {
        painter->fillRect(background, highlight("#3b3e40"));
    }

    // The play state sits above the low 24 bits: 0x02000000 shifted gives 2, which is playing.
    const bool playing = (module->reserved() >> 24) == kPlayStatePlaying;
    const bool ownPlaying = playing && row == m_model->selfMediaFileRow();
    const int textWidth = ownPlaying ? kTextWidthBesidePause : kTextWidth;
    const QFont font = m_listView ? m_listView->font() : option.font;
    painter->save();
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(QRect(r.left() + kTextLeft, r.top(), textWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      elidedFileName(sharingModuleShownTitle(module), QFontMetrics(font), textWidth));
    painter->restore();

    const int iconTop = qMax(0, (r.height() - kIconSize) / 2);
    if (playing) {
        const int o = waveOffset(module->id());
        // Neighbouring bars move in opposite directions: offset 0 gives heights of 11, 6, 12 and
        // 5, offset 6 gives 5, 12, 6 and 11.
        const int heights[] = {11 - o, 6 + o, 12 - o, 5 + o};
        const QColor white(QStringLiteral("#FFFFFF"));
        const int bottom = r.top() + iconTop + 16;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(white);
        painter->setBrush(QBrush(white, Qt::SolidPattern));
        for (int i = 0; i < 4; ++i) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(r.left() + textWidth + 25 + 4 * i, bottom - heights[i], 2, heights[i]), 1, 1);
            painter->drawPath(bar);
        }
        painter->restore();
    }
    // A read-only list still shortens the title of this row to 172 pixels but leaves the icon out.
    if (ownPlaying && !m_model->isReadOnly()) {
        const bool active = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        painter->drawPixmap(QRect(r.left() + textWidth + 52, r.top() + iconTop, kIconSize, kIconSize),
                            active ? m_pausePixmapActive : m_pausePixmap);
    }
}
