// Preloaded into the client program by tst_kivolanguagerestart. With RILO_RESTART_ROUNDS=n in
// the environment, the process notes "<pid> <n>" in the file RILO_RESTART_NOTES once its first
// window is shown, and while n > 0 switches the interface language and quits as the language
// dialog's OK does. The processes it starts inherit n - 1.

#include "settings/kivosettingsmodel.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {
bool windowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) { return w->isVisible(); });
}

void note(int rounds)
{
    QFile notes(qEnvironmentVariable("RILO_RESTART_NOTES"));
    if (notes.open(QIODevice::Append | QIODevice::Text))
        notes.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(rounds) + '\n');
}

void arm()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("RILO_RESTART_ROUNDS", &ok);
    if (!ok)
        return;
    qputenv("RILO_RESTART_ROUNDS", QByteArray::number(qMax(0, rounds - 1)));
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, rounds] {
        KivoSettingsModel *settings = kivoSettingsModel();
        if (!settings || !windowShown())
            return;
        timer->stop();
        note(rounds);
        if (rounds > 0) {
            settings->setCurrentLanguage(settings->currentLanguage() == 0 ? 1 : 0);
            QCoreApplication::quit();
        }
    });
    timer->start();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
