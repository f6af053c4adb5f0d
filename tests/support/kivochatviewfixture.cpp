/*
 * Writes the given style sheet into a temporary folder, points the style lookup there, then builds
 * and shows the view. If the sheet cannot be written, view stays null and ready false.
 */
#include "tests/support/kivochatviewfixture.h"

#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QFile>
#include <QTest>

namespace {
const char kStyleKey[] = "chat_test";
}

KivoChatViewFixture::KivoChatViewFixture(const QByteArray &styleSheet, const QSize &size)
{
    QFile sheet(dir.filePath(QString::fromLatin1(kStyleKey) + QStringLiteral(".qss")));
    if (!sheet.open(QIODevice::WriteOnly) || sheet.write(styleSheet) < 0)
        return;
    sheet.close();
    KivoUtilsTesting::setStyleSheetFolder(dir.path());
    view = std::make_unique<KivoChatHistoryView>(QString::fromLatin1(kStyleKey));
    model.setSelfUserId(QStringLiteral("me"));
    view->setModel(&model);
    if (size.height() > 0)
        view->setFixedSize(size);
    else
        view->setFixedWidth(size.width());
    view->show();
    ready = QTest::qWaitForWindowExposed(view.get());
}

// The view goes first, while its model and style folder still exist; then the shared test settings
// are reset.
KivoChatViewFixture::~KivoChatViewFixture()
{
    view.reset();
    KivoUtilsTesting::reset();
}
