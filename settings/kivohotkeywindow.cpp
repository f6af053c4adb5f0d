/*
 * Builds the whole shortcut list in the constructor: a title bar with a close button above three
 * columns of rows, framed by a margin that holds the window's shadow. The texts and keys are
 * written out as nested lists, which column() turns into sections with a separator between them
 * and section() into rows of a name and its caps. Nothing here binds a key, so a shortcut that
 * changes elsewhere has to be changed in these lists too. The helpers return layouts without a
 * parent, and the caller must add them to another layout, which then owns them.
 */
#include "settings/kivohotkeywindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "settings/kivohotkeylabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The radius asked for; the constructor uses what toLimitedBlurRadius() makes of it, which may
// differ.
constexpr int kShadowRadius = 16;

// One row of the list. Each string in caps becomes one key cap, so "Ctrl+C" is a single cap and
// the previous page row, with three strings, shows three side by side.
struct HotKeyEntry
{
    QString name;
    QStringList caps;
    bool colon;
};

QLabel *separator(QWidget *parent)
{
    auto *line = new QLabel(QString(), parent);
    line->setFrameShape(QFrame::HLine);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setProperty("isSeparator", true);
    // The line is drawn at half the label's height, so the 12 pixels also give the space above and
    // below it.
    line->setFixedHeight(12);
    return line;
}

// Makes one row per entry. The widgets become children of parent, while the layout is handed to
// the caller.
QVBoxLayout *section(QWidget *parent, const QList<HotKeyEntry> &entries)
{
    auto *layout = new QVBoxLayout();
    for (const HotKeyEntry &entry : entries) {
        auto *row = new QHBoxLayout();
        // A name longer than its column's room (in some languages) takes a second line.
        auto *name = new QLabel(entry.colon ? entry.name + kText_symbol_colon : entry.name, parent);
        name->setWordWrap(true);
        // The name takes the width that the fixed-size caps leave over, which keeps the caps at
        // the right edge of the column.
        row->addWidget(name, 1);
        auto *caps = new QHBoxLayout();
        if (entry.caps.size() > 1)
            caps->setSpacing(4);
        caps->addStretch();
        for (const QString &key : entry.caps) {
            auto *cap = new KivoHotKeyLabel(parent);
            // Also fixes the cap's size from its text, so the row layout can't stretch or squeeze
            // it.
            cap->setText(key);
            cap->setFrameShape(QFrame::Box);
            caps->addWidget(cap);
        }
        row->addLayout(caps);
        layout->addLayout(row);
    }
    return layout;
}

// Stacks the sections with a separator before each one but the first, so four sections get three
// lines. With trailingStretch the spare height gathers below the last row; without it, the spare
// height is shared out among the rows.
QVBoxLayout *column(QWidget *parent, const QList<QList<HotKeyEntry>> &sections, bool trailingStretch)
{
    auto *layout = new QVBoxLayout();
    layout->setSpacing(8);
    for (int i = 0; i < sections.size(); ++i) {
        if (i > 0)
            layout->addWidget(separator(parent));
        layout->addLayout(section(parent, sections.at(i)));
    }
    if (trailingStretch)
        layout->addStretch();
    return layout;
}

} // namespace

KivoHotKeyWindow::KivoHotKeyWindow(QObject *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("hotkey_window"), flags, qobject_cast<QWidget *>(parent), 1)
{
    // The base class gets only a widget as its parent; for any other object the cast above gives
    // null and Qt's parent ownership doesn't apply. This connection deletes the window when such
    // an object goes.
    if (parent && !parent->isWidgetType())
        connect(parent, &QObject::destroyed, this, &QObject::deleteLater);
    // Adds to the flags already set, since setWindowFlags() replaces them all.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setCloseAction(2);
    setFixedSize(740, 483);
    setDragable(true);
    setDeleteOnClose(true);
    setBoundingRect(QRect());
    setWindowModality(Qt::ApplicationModal);

    auto *central = new QWidget(this);
    setupCentralWidget(central, true);
    auto *content = new QWidget(central);

    auto *titleBar = new QWidget(content);
    titleBar->setAttribute(Qt::WA_TranslucentBackground);
    titleBar->setFixedHeight(30);
    auto *title = new QLabel(kText_shortcut_info, titleBar);
    title->setObjectName(QStringLiteral("title_label"));
    title->setAlignment(Qt::AlignCenter);
    m_closeButton = new KivoToolButton(kKivoIconHomePopupWindowClose, titleBar);
    m_closeButton->setObjectName(QStringLiteral("close_button"));
    m_closeButton->setAttribute(Qt::WA_TranslucentBackground);
    m_closeButton->setFixedSize(18, 18);
    connect(m_closeButton, &KivoToolButton::clicked, this, &QWidget::close);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    // Balances the right side, where the button's 18 and the spacing of 10 also make 28, so that
    // the title stands in the middle of the bar.
    titleLayout->addSpacing(28);
    titleLayout->addStretch();
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(m_closeButton);
    titleLayout->addSpacing(10);

    const QStringList pageKeys{QStringLiteral("Page up"), kText_text_up, kText_text_left};
    const QStringList pageDownKeys{QStringLiteral("Page down"), kText_text_down, kText_text_right};
    const QString ctrlZ = QStringLiteral("Ctrl+Z");
    // Each entry gives the name, the cap texts and whether a colon follows the name. The outer
    // lists are the sections, in the order they are shown.
    const QList<QList<HotKeyEntry>> left{
        {{kText_previous_page, pageKeys, true},
         {kText_next_page, pageDownKeys, true},
         {kText_first_page, {QStringLiteral("Home")}, false},
         {kText_last_page, {QStringLiteral("End")}, false}},
        {{kText_switch_files, {QStringLiteral("Tab")}, true},
         {kText_pre_file, {kText_text_up}, true},
         {kText_next_file, {kText_text_down}, true},
         {kText_selected_file, {QStringLiteral("Enter")}, true}},
        {{kText_copy, {QStringLiteral("Ctrl+C")}, true},
         // Ctrl+V pastes: the row reads "paste", not "pause" (which belongs to the player).
         {kText_paste, {QStringLiteral("Ctrl+V")}, true},
         {kText_cut, {QStringLiteral("Ctrl+X")}, true},
         {kText_revoke_2, {ctrlZ}, true},
         {kText_delete, {QStringLiteral("Delete")}, true}}};
    const QList<QList<HotKeyEntry>> middle{
        {{kText_file, {QStringLiteral("F")}, true},
         {kText_drawing_board, {QStringLiteral("B")}, true},
         {kText_marker, {QStringLiteral("M")}, true},
         {kText_toolbar_member, {QStringLiteral("P")}, true},
         {kText_screen_share, {QStringLiteral("Ctrl+2")}, true},
         {kText_audio_share, {QStringLiteral("Ctrl+1")}, true},
         {kText_open_or_close_microphone, {QStringLiteral("Ctrl+.")}, true},
         {kText_open_or_close_camera, {QStringLiteral("Ctrl+,")}, true},
         {kText_open_or_close_speaker, {QStringLiteral("Ctrl+/")}, true},
         {kText_setting, {QStringLiteral("Q")}, true}},
        {{kText_pointer, {QStringLiteral("Ctrl+A")}, true},
         {kText_brush, {QStringLiteral("Ctrl+P")}, true},
         {kText_text, {QStringLiteral("Ctrl+T")}, true}}};
    // A key may stand in several sections, as Ctrl+Z and the up and down texts do here and in the
    // left column; each row makes its own caps.
    const QList<QList<HotKeyEntry>> right{
        {{kText_rectangle, {QStringLiteral("Ctrl+U")}, true},
         {kText_ellipse, {QStringLiteral("Ctrl+I")}, true},
         {kText_eraser, {QStringLiteral("Ctrl+E")}, true},
         {kText_revoke_1, {ctrlZ}, true}},
        {{kText_volume_up, {kText_text_up}, true},
         {kText_volume_down, {kText_text_down}, true},
         {kText_forward_for_15_seconds, {kText_text_left}, true},
         {kText_back_for_15_seconds, {kText_text_right}, true},
         {kText_pause_or_play, {QStringLiteral("Space")}, true}},
        {{kText_shortcut_info, {QStringLiteral("Ctrl+M")}, true}},
        {{kText_exit_screen_share_or_room, {QStringLiteral("Esc")}, true}}};

    auto *body = new QHBoxLayout();
    body->setSpacing(20);
    // With a shadow radius of 16 the content is 740 - 32 = 708 wide; less these margins (28) and
    // two gaps of 20, each column has about 213 pixels. Wider caps or margins leave less room for
    // the names.
    body->setContentsMargins(14, 14, 14, 14);
    // Three columns of equal width; a name wraps within its column.
    body->addLayout(column(content, left, false), 1);
    // This column and the next end in a stretch, so their rows keep together at the top.
    body->addLayout(column(content, middle, true), 1);
    body->addLayout(column(content, right, true), 1);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(titleBar);
    contentLayout->addLayout(body);

    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(kShadowRadius, false);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    // The margins come out of the fixed window size, so a larger radius shrinks the content and
    // not the desktop around it.
    centralLayout->setContentsMargins(radius, radius, radius, radius);
    centralLayout->addWidget(content);
    // The shadow lies in the window's margins: they must let the desktop show through.
    if (radius > 0)
        setAttribute(Qt::WA_TranslucentBackground);
    // Takes the same radius as the margins above, so change the two together or the shadow no
    // longer matches the room left for it.
    new KivoWindowShadowEffect(this, radius, false, false);
}

KivoHotKeyWindow::~KivoHotKeyWindow() = default;
