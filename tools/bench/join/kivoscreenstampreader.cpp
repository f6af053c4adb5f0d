#include "tools/bench/join/kivoscreenstampreader.h"

#include "platform/kivoroomengine/kivotestpicturesource.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include <time.h>

namespace {

constexpr int kColumns = KivoTestPictureSource::kStampColumns;
// Two rows tell a stamp's block from its inverse when their brightness differs by this much.
constexpr int kContrast = 140;
// Pixels of weak contrast a stamp's row may have between blocks (blurred edges).
constexpr int kGap = 6;

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

quint8 brightness(quint32 pixel)
{
    return quint8((((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff)) / 3);
}

xcb_screen_t *firstScreen(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

// The brightness of each pixel of a grabbed area (32 bits a pixel), or nothing when the grab
// failed.
std::vector<quint8> grab(xcb_connection_t *connection, int x, int y, int width, int height)
{
    const xcb_window_t root = firstScreen(connection)->root;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), ~0u),
        nullptr);
    std::vector<quint8> luma;
    if (!reply)
        return luma;
    if (xcb_get_image_data_length(reply) >= width * height * 4) {
        const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(reply));
        luma.resize(size_t(width) * size_t(height));
        for (size_t i = 0; i < luma.size(); ++i)
            luma[i] = brightness(pixels[i]);
    }
    free(reply);
    return luma;
}

bool contrasted(quint8 a, quint8 b)
{
    return std::abs(int(a) - int(b)) > kContrast;
}

} // namespace

KivoScreenStampReader::KivoScreenStampReader(const QByteArray &display)
    : m_display(display)
{
}

KivoScreenStampReader::~KivoScreenStampReader()
{
    stop();
    if (m_connection)
        xcb_disconnect(m_connection);
}

int KivoScreenStampReader::decode(const Place &place, const quint8 *upper, const quint8 *lower)
{
    int bits = 0;
    for (int c = 0; c < kColumns; ++c) {
        int x = (2 * c + 1) * place.width / (2 * kColumns);
        if (place.mirrored)
            x = place.width - 1 - x;
        if (!contrasted(upper[x], lower[x]))
            return -1;
        if (upper[x] > lower[x])
            bits |= 1 << c;
    }
    return bits;
}

bool KivoScreenStampReader::locate(int timeoutMs, QString *why)
{
    if (!m_connection) {
        m_connection = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            *why = QStringLiteral("no X server on %1").arg(QString::fromLatin1(m_display));
            return false;
        }
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (find(m_connection))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < until);
    *why = QStringLiteral("no stamped picture on %1").arg(QString::fromLatin1(m_display));
    return false;
}

bool KivoScreenStampReader::find(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = firstScreen(connection);
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const std::vector<quint8> luma = grab(connection, 0, 0, width, height);
    if (luma.empty())
        return false;
    const double grabbed = monotonicMs();
    // Runs of pixels whose brightness is strongly different `dy` rows below: across a stamp
    // whose blocks are `dy` high, its whole width, for every row of its upper blocks (and along
    // any horizontal edge between a light and a dark area, which shows no plausible moment).
    std::map<std::tuple<int, int, int>, std::vector<int>> runs; // (left, right, dy): rows
    for (int dy = 3; dy <= height / 4; ++dy) {
        for (int y = 0; y + dy < height; y += 2) {
            const quint8 *a = luma.data() + size_t(y) * size_t(width);
            const quint8 *b = a + size_t(dy) * size_t(width);
            int start = -1, last = -1;
            for (int x = 0; x <= width; ++x) {
                if (x < width && contrasted(a[x], b[x])) {
                    if (start < 0)
                        start = x;
                    last = x;
                    continue;
                }
                if (start >= 0 && (x == width || x - last > kGap)) {
                    if (last + 1 - start >= 4 * kColumns)
                        runs[std::make_tuple(start, last + 1, dy)].push_back(y);
                    start = -1;
                }
            }
        }
    }
    // A stamp read in the middle of its rows whose moment is at most a few seconds old; the
    // block height is the distance for which the most rows run across it (any other lets fewer
    // upper rows see the lower blocks).
    size_t most = 0;
    for (const auto &run : runs) {
        const std::vector<int> &rows = run.second;
        if (rows.size() <= most)
            continue;
        Place place;
        place.left = std::get<0>(run.first);
        place.width = std::get<1>(run.first) - place.left;
        place.upper = rows.at(rows.size() / 2);
        place.lower = place.upper + std::get<2>(run.first);
        const quint8 *upper = luma.data() + size_t(place.upper) * size_t(width) + place.left;
        const quint8 *lower = luma.data() + size_t(place.lower) * size_t(width) + place.left;
        for (bool mirrored : {false, true}) {
            place.mirrored = mirrored;
            const int stamp = decode(place, upper, lower);
            if (stamp > 0 && stamp < 0xffff && quint16(quint64(grabbed) - quint64(stamp)) < 3000) {
                m_place = place;
                most = rows.size();
                break;
            }
        }
    }
    return most > 0;
}

QString KivoScreenStampReader::place() const
{
    return QStringLiteral("%1 wide at %2,%3 (rows %3 and %4%5)")
        .arg(m_place.width)
        .arg(m_place.left)
        .arg(m_place.upper)
        .arg(m_place.lower)
        .arg(m_place.mirrored ? QStringLiteral(", mirrored") : QString());
}

void KivoScreenStampReader::start()
{
    stop();
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void KivoScreenStampReader::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<double> KivoScreenStampReader::delaysMs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_delays;
}

void KivoScreenStampReader::run()
{
    xcb_connection_t *connection = xcb_connect(m_display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t root = firstScreen(connection)->root;
    int last = -1;
    bool first = true;
    double lastRead = monotonicMs();
    while (m_running) {
        // Nothing readable for a second: the seats moved (a member came, a window changed).
        if (monotonicMs() - lastRead > 1000) {
            lastRead = monotonicMs();
            if (find(connection))
                ++m_relocated;
            first = true;
        }
        // Both rows asked for at once: the server answers them one after the other.
        const auto ask = [&](int y) {
            return xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(m_place.left), int16_t(y),
                                 uint16_t(m_place.width), 1, ~0u);
        };
        const xcb_get_image_cookie_t upperCookie = ask(m_place.upper);
        const xcb_get_image_cookie_t lowerCookie = ask(m_place.lower);
        xcb_get_image_reply_t *upper = xcb_get_image_reply(connection, upperCookie, nullptr);
        xcb_get_image_reply_t *lower = xcb_get_image_reply(connection, lowerCookie, nullptr);
        const double seen = monotonicMs();
        if (upper && lower && xcb_get_image_data_length(upper) >= m_place.width * 4
            && xcb_get_image_data_length(lower) >= m_place.width * 4) {
            std::vector<quint8> rows(size_t(2 * m_place.width));
            const auto *u = reinterpret_cast<const quint32 *>(xcb_get_image_data(upper));
            const auto *l = reinterpret_cast<const quint32 *>(xcb_get_image_data(lower));
            for (int x = 0; x < m_place.width; ++x) {
                rows[size_t(x)] = brightness(u[x]);
                rows[size_t(m_place.width + x)] = brightness(l[x]);
            }
            const int stamp = decode(m_place, rows.data(), rows.data() + m_place.width);
            if (stamp < 0)
                ++m_unreadable;
            else
                lastRead = seen;
            if (stamp >= 0 && stamp != last) {
                last = stamp;
                // The stamp is the moment's whole ms: its age counts from the start of that ms.
                const double whole = std::floor(seen);
                const double age = double(quint16(quint64(whole) - quint64(stamp))) + (seen - whole);
                if (!first) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_delays.push_back(age);
                }
                first = false;
            }
        }
        free(upper);
        free(lower);
        std::this_thread::sleep_for(std::chrono::microseconds(800));
    }
    xcb_disconnect(connection);
}
