/*
 * Keeps a map from each prebuilt player to a flag that says whether it is lent out; lending and
 * giving back only flip that flag. Showing, attaching and hiding a lent player is left to the
 * borrower. The map holds weak pointers, so a player destroyed elsewhere leaves a null key, which
 * lend() and the destructor skip.
 */
#include "screenshare/kivovideoplayerpool.h"

#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

namespace {

constexpr int kStripSurfaceStyle = 2;

} // namespace

KivoVideoPlayerPool::KivoVideoPlayerPool(int count, int width, int height, QWidget *parent)
    : QObject(parent)
{
    for (int i = 0; i < count; ++i) {
        KivoVideoSourcePlayer *player = makePlayer(width, height, parent);
        // makePlayer neither sets this policy nor hides the player, so a player made outside the
        // pool starts without these two steps.
        player->setBackgroundIconPolicy(1);
        player->hide();
        m_players.insert(player, false);
    }
}

KivoVideoPlayerPool::~KivoVideoPlayerPool()
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it.value() || !it.key())
            continue;
        it.value() = true;
        it.key()->deleteLater();
    }
}

KivoVideoSourcePlayer *KivoVideoPlayerPool::makePlayer(int width, int height, QWidget *parent)
{
    // the player takes the parentless overlay as its own
    auto *surface = new KivoVideoSourcePlayerSurface(kStripSurfaceStyle, nullptr);
    auto *player = new KivoVideoSourcePlayer(parent, surface);
    player->setDisplayMode(1);
    player->setAdditiveComposition(true);
    player->setFixedSize(width, height);
    surface->setCloseAction(nullptr);
    return player;
}

KivoVideoSourcePlayer *KivoVideoPlayerPool::lend()
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it.value() || !it.key())
            continue;
        it.value() = true;
        return it.key();
    }
    return nullptr;
}

bool KivoVideoPlayerPool::contains(KivoVideoSourcePlayer *player) const
{
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (player && it.key() == player)
            return true;
    }
    return false;
}

void KivoVideoPlayerPool::giveBack(KivoVideoSourcePlayer *player)
{
    // A null or foreign player matches no entry and changes nothing; giving a player back twice
    // just sets the same flag again.
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (player && it.key() == player)
            it.value() = false;
    }
}

int KivoVideoPlayerPool::size() const
{
    return m_players.size();
}

int KivoVideoPlayerPool::lentCount() const
{
    int count = 0;
    for (bool lent : m_players)
        count += lent ? 1 : 0;
    return count;
}
