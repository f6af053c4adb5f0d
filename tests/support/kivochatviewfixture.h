#pragma once
// A chat history view on a style sheet of the test's own (pinned font, paddings, colours),
// following a chat model whose own user is "me", shown and exposed.

#include "chat/kivochathistorylistmodel.h"
#include "chat/kivochathistoryview.h"

#include <QByteArray>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

class KivoChatViewFixture
{
public:
    // A size without height fixes only the width (the view then follows its height rule).
    KivoChatViewFixture(const QByteArray &styleSheet, const QSize &size);
    ~KivoChatViewFixture();

    QTemporaryDir dir;
    KivoChatHistoryListModel model;
    std::unique_ptr<KivoChatHistoryView> view;
    bool ready = false;
};
