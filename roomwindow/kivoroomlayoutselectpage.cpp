/*
 * Assembles the pop-up from two stacked rows of tiles, the synchronisation row beneath them and a
 * translucent overlay. The owner pushes state in through the setters; three of them store a flag
 * and call refresh, which derives the sync row's height and title and the overlay's visibility
 * from all three flags together. A pressed tile travels from its row out through
 * layoutModeChanged, which also closes the pop-up.
 */
#include "roomwindow/kivoroomlayoutselectpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "roomwindow/kivoroomlayoutautosyncpage.h"
#include "roomwindow/kivoroommodepage.h"

#include <QBitmap>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

KivoRoomLayoutSelectPage::KivoRoomLayoutSelectPage(QWidget *parent)
    : KivoWidget(QStringLiteral("top_toolbar"), parent)
{
    setObjectName(QStringLiteral("layout_select_page"));
    // Qt closes a Popup window by itself when the user presses outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A window of its own: the tiles' icons and state looks come from the theme's sheet of the
    // top tool bar, not from the meeting window's.
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("top_toolbar"), sheet))
        setStyleSheet(sheet);

    m_rows[0] = new KivoRoomModePage(this);
    m_rows[0]->addModeItem(kText_sync_layout_mode_gallery, RoomService::LayoutModeGallery);
    m_rows[0]->addModeItem(kText_sync_layout_mode_speech, RoomService::LayoutModeSpeaker);
    m_rows[1] = new KivoRoomModePage(this);
    m_rows[1]->addModeItem(kText_sync_layout_mode_side_by_side, RoomService::LayoutModeSideBySide);
    m_rows[1]->addModeItem(kText_sync_layout_mode_embed, RoomService::LayoutModeEmbeddedVideo);
    m_rows[1]->addModeItem(kText_sync_layout_mode_data_only, RoomService::LayoutModeDataOnly);
    for (KivoRoomModePage *row : m_rows)
        connect(row, &KivoRoomModePage::layoutModeChanged, this, &KivoRoomLayoutSelectPage::layoutModeChanged);

    auto *stackContainer = new QWidget(this);
    m_stack = new QStackedLayout(stackContainer);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addWidget(m_rows[0]);
    m_stack->addWidget(m_rows[1]);

    m_autoSync = new KivoRoomLayoutAutoSyncPage(this);
    connect(m_autoSync, &KivoRoomLayoutAutoSyncPage::syncToRemote, this, &KivoRoomLayoutSelectPage::syncToRemote);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stackContainer);
    layout->addWidget(m_autoSync);

    // The overlay is kept out of the layout so that it can lie over the rows; its size therefore
    // has to be set by hand whenever the page's size changes.
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(QStringLiteral("layout_select_page_mask"));
    auto *effect = new QGraphicsOpacityEffect(m_overlay);
    effect->setOpacity(0.4);
    m_overlay->setGraphicsEffect(effect);

    refresh();
    setFixedWidth(172);
    m_stack->setCurrentIndex(0);
    m_overlay->resize(size());
    applyRoundedMask(this, 4);

    // Connected in the constructor, the close runs before slots that an owner connects later.
    // State pushed in through setLayoutMode emits nothing and so does not close the pop-up.
    connect(this, &KivoRoomLayoutSelectPage::layoutModeChanged, this, &QWidget::close);
}

KivoRoomLayoutSelectPage::~KivoRoomLayoutSelectPage() = default;

void KivoRoomLayoutSelectPage::setSharingLayouts(bool sharing)
{
    m_stack->setCurrentIndex(sharing ? 1 : 0);
    // The widths follow from the tiles of 68, gaps of 8 and side margins of 14: two tiles give 14
    // + 68 + 8 + 68 + 14 = 172, three give 14 + 204 + 16 + 14 = 248.
    setFixedWidth(sharing ? 248 : 172);
    m_overlay->resize(size());
    applyRoundedMask(this, 4);
}

void KivoRoomLayoutSelectPage::setLayoutMode(RoomService::LayoutMode mode)
{
    // Both rows are told, so the hidden one is right when it is shown later. A row without a tile
    // for the mode ends with nothing checked, as the sharing row does for the gallery mode.
    m_rows[0]->setLayoutMode(mode);
    m_rows[1]->setLayoutMode(mode);
}

void KivoRoomLayoutSelectPage::setCanSyncLayout(bool canSync)
{
    m_canSyncLayout = canSync;
    refresh();
}

void KivoRoomLayoutSelectPage::setIsMultiScreen(bool multiScreen)
{
    m_multiScreen = multiScreen;
    refresh();
}

void KivoRoomLayoutSelectPage::setRemoteSyncing(bool syncing)
{
    m_remoteSyncing = syncing;
    m_autoSync->setChecked(syncing);
    refresh();
}

KivoRoomModePage *KivoRoomLayoutSelectPage::modePage(int index) const
{
    return index == 0 || index == 1 ? m_rows[index] : nullptr;
}

int KivoRoomLayoutSelectPage::currentRow() const
{
    return m_stack->currentIndex();
}

KivoRoomLayoutAutoSyncPage *KivoRoomLayoutSelectPage::autoSyncPage() const
{
    return m_autoSync;
}

QWidget *KivoRoomLayoutSelectPage::overlay() const
{
    return m_overlay;
}

void KivoRoomLayoutSelectPage::applyRoundedMask(QWidget *widget, int radius)
{
    QBitmap bitmap(widget->size());
    // The pixels of a new QBitmap are uninitialised, and stray set bits would stay visible at the
    // corners. Bits painted with color1 remain part of the window, the cleared ones are cut off.
    bitmap.clear();
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(bitmap.rect(), radius, radius);
    painter.end();
    widget->setMask(bitmap);
}

// With several screens the right to synchronise is ignored: the sync row and the overlay appear
// exactly while syncing is on. Otherwise the row appears when the user may synchronise or syncing
// is on, and the overlay needs syncing without that right. For example, syncing with the right
// gives the row and no overlay, syncing without it gives both.
void KivoRoomLayoutSelectPage::refresh()
{
    bool overlayVisible = false;
    if (m_multiScreen) {
        // A height of 0 takes the row out of view while it stays in the layout.
        m_autoSync->setFixedHeight(m_remoteSyncing ? 49 : 0);
        m_autoSync->setSyncTitle(false);
        overlayVisible = m_remoteSyncing;
    } else {
        m_autoSync->setFixedHeight(m_canSyncLayout || m_remoteSyncing ? 49 : 0);
        m_autoSync->setSyncTitle(m_canSyncLayout);
        overlayVisible = m_remoteSyncing && !m_canSyncLayout;
    }
    // The new size has to be in place before the overlay copies it.
    adjustSize();
    m_overlay->resize(size());
    m_overlay->move(0, 0);
    m_overlay->setVisible(overlayVisible);
    if (overlayVisible)
        m_overlay->raise();
}
