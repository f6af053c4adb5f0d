#pragma once
// Video players made in advance for the desktop video strip and lent to its video area: paging
// and mode changes only show, hide and re-attach them. Each player has its own seat overlay.

#include <QMap>
#include <QObject>
#include <QPointer>

class KivoVideoSourcePlayer;
class QWidget;

class KivoVideoPlayerPool : public QObject
{
    Q_OBJECT

public:
    // count players of width x height, children of parent (which also owns the pool).
    KivoVideoPlayerPool(int count, int width, int height, QWidget *parent);
    // Players not lent out are deleted later; lent ones stay with their parent.
    ~KivoVideoPlayerPool() override;

    // A player made like the pooled ones but outside the pool.
    static KivoVideoSourcePlayer *makePlayer(int width, int height, QWidget *parent);

    // The first player not lent out (in the pool's order), now lent; null when all are out.
    KivoVideoSourcePlayer *lend();
    // Whether the player belongs to the pool.
    bool contains(KivoVideoSourcePlayer *player) const;
    // Marks a pooled player as not lent.
    void giveBack(KivoVideoSourcePlayer *player);
    int size() const;
    int lentCount() const;

private:
    QMap<QPointer<KivoVideoSourcePlayer>, bool> m_players;
};
