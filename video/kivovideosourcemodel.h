#pragma once
// One video source of the meeting (a member's camera or shared stream): its latest frame,
// resolution, sound level, video state and sort weight.
//
// Least form for now: the id and the last sound level the room engine reported. The video
// scene subsystem completes it.

#include <QObject>
#include <QString>

class KivoVideoSourceModel : public QObject
{
    Q_OBJECT

public:
    explicit KivoVideoSourceModel(const QString &id = QString(), QObject *parent = nullptr);
    ~KivoVideoSourceModel() override;

    QString id() const;
    // The last sound level the engine reported, stored unchanged.
    int soundLevel() const;
    void setSoundLevel(int level);

private:
    QString m_id;
    int m_soundLevel = 0;
};
