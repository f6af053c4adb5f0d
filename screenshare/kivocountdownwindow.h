#pragma once
// The round 3-2-1 window shown before the own screen goes out to the meeting. It counts down
// once a second after start(), then reports finished() and closes itself; closed() comes
// whenever it closes, also when it is closed early. It deletes itself on close.

#include <QWidget>

class QLabel;
class QTimer;

class KivoCountDownWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoCountDownWindow(int count, QWidget *parent = nullptr);
    ~KivoCountDownWindow() override;

    void start();

signals:
    void finished();
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void tick();

    int m_count = 0;
    QTimer *m_timer = nullptr;
    QLabel *m_numberLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    bool m_closeReported = false;
};
