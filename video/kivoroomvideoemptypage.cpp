/*
 * Stacks a themed picture over a centred caption and does nothing after construction. The large
 * flag is read only in the constructor, where it picks the picture, its height, the gap below it
 * and whether a second caption is added.
 */
#include "video/kivoroomvideoemptypage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *textLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The object name lets a style sheet address each caption separately.
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}
} // namespace

KivoRoomVideoEmptyPage::KivoRoomVideoEmptyPage(bool large, QWidget *parent)
    : KivoWidget(QStringLiteral("video_seats_view"), parent)
{
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("video_seats_tips_image"));
    image->setPixmap(KivoThemer::instance()->truncateIcon(large ? QStringLiteral("pure_video_empty")
                                                                : QStringLiteral("video_seats_empty")));
    image->setFixedHeight(large ? 80 : 50);
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    image->setAlignment(Qt::AlignCenter);
    image->setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one at the end share the spare height equally, which keeps the group
    // vertically centred at any page size.
    layout->addStretch();
    layout->addWidget(image);
    layout->addSpacing(large ? 23 : 4);
    layout->addWidget(textLabel(QStringLiteral("video_seats_tips_text"), kText_videoseats_empty, this));
    if (large) {
        // Only the large form has the second caption, 10 pixels below the first.
        layout->addSpacing(10);
        layout->addWidget(textLabel(QStringLiteral("video_seats_more_tips_text"), kText_videoseats_empty_more, this));
    }
    layout->addStretch();
}

KivoRoomVideoEmptyPage::~KivoRoomVideoEmptyPage() = default;
