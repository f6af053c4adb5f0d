#pragma once
// Laid-out chat messages: every message becomes a block of lines, every line a row of items
// placed in view coordinates (x from the view's left edge; y follows from the line order).

#include <QString>
#include <QVector>

#include <memory>

namespace KivoChatHistory {

// Item types (stored as numbers in the items).
enum ItemType : int {
    ItemTime = 0,             // time separator "HH:mm", painted centred
    ItemOwnNickname = 1,      // sender name of an own message
    ItemOtherNickname = 2,    // sender name of another member's message
    ItemDot = 3,              // 2-pixel mark of a run of messages by one sender
    ItemNoticeBox = 4,        // background box of a system notice
    ItemNoticeText = 5,       // text of a system notice, painted centred
    ItemEnterLeaveText = 7,   // text run of a member enter or leave notice
    ItemTextRun = 8,          // a run of characters
    ItemEmoji = 12,           // emoji key, painted as an image
    ItemResendMarker = 13,    // 12x12 warning icon beside a failed message, clickable
    ItemSendingMarker = 14,   // place of the busy spinner of a message being sent again
    ItemNamePrefix = 15,      // sender name followed by ":  " before the first text line
};

struct MessageLineItem
{
    int type = ItemTextRun;
    int x = 0;
    int width = 0;
    QString text;
};

// A line whose first item is a dot or a notice box is an overlay line: it lies on the line
// that follows it and takes no height of its own.
struct MessageLine
{
    int height = 0;
    int top = 0; // space above the line
    QVector<std::shared_ptr<MessageLineItem>> items;
};

struct MessageBlock
{
    int width = 0;  // widest text line plus the line paddings; 0 for system notices
    int height = 0; // everything the block occupies
    QVector<std::shared_ptr<MessageLine>> lines;
};

using MessageLineItemPtr = std::shared_ptr<MessageLineItem>;
using MessageLinePtr = std::shared_ptr<MessageLine>;
using MessageBlockPtr = std::shared_ptr<MessageBlock>;

} // namespace KivoChatHistory
